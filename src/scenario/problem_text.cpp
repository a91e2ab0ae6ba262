/*
 * Builds one JSON document by hand in a string: a grid with one line per map row, "." for a free
 * cell and "#" for one that is not, then one object per task in list order, with cells as
 * [row,column].
 */
#include "scenario/benchmark_problem.h"

#include "model/text.h"

namespace {

std::string coordinates(Cell cell) { return cat("[", std::to_string(cell.row), ",", std::to_string(cell.column), "]"); }

}  // namespace

std::string benchmark_problem_document(const CellMap& map, const TaskList& tasks) {
  std::string out = "{\"grid\":[\n";
  for (int32_t row = 0; row < map.height; ++row) {
    out += '[';
    for (int32_t column = 0; column < map.width; ++column) {
      if (column > 0) out += ',';
      out += is_free(map, {row, column}) ? "\".\"" : "\"#\"";
    }
    out += row + 1 < map.height ? "],\n" : "]\n";
  }
  out += "],\n\"tasks\":[\n";
  for (size_t robot = 0; robot < tasks.size(); ++robot) {
    const Task& task = tasks[robot];
    out += cat("{\"robot\":", coordinates(task.start));
    // A robot without a package gets no "package" key at all.
    if (task.package) out += cat(",\"package\":", coordinates(*task.package));
    out += cat(",\"goal\":", coordinates(task.goal), robot + 1 < tasks.size() ? "},\n" : "}\n");
  }
  out += "]}\n";
  return out;
}
