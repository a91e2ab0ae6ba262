/*
 * Turns a scenario file's text into a list of robot tasks, or into a one-line refusal. The row
 * choice is left to scenario_tasks, which gives either a file error, rendered here with the file's
 * name, or the tasks with a count of left-out rows per cause. Those counts feed both the refusal
 * and the note on skipped rows.
 */
#include "scenario/benchmark_problem.h"

#include "model/text.h"
#include "scenario/scenario_file.h"
#include "scenario/scenario_tasks.h"

namespace {

std::string counted(uint64_t count, const char* one, const char* more) {
  return cat(std::to_string(count), " ", count == 1 ? one : more);
}

// "2 whose package ..., 1 whose ...": the rows left out, by cause.
std::string causes(const ScenarioTasks& made) {
  // A cause with a zero count is dropped, so counts 2, 0, 1 give two parts joined by one comma.
  std::string parts;
  auto part = [&](uint64_t count, const char* what) {
    if (count != 0) parts += cat(parts.empty() ? "" : ", ", std::to_string(count), " ", what);
  };
  part(made.unreachable, "whose package can never reach its goal on the empty map");
  part(made.cell_taken, "whose package or goal cell is an earlier row's");
  part(made.no_side, "without a free cell beside the package to push from");
  return parts;
}

}  // namespace

std::variant<ScenarioRobots, std::string> scenario_robots(const CellMap& map, std::string_view text,
                                                          const std::string& name, std::optional<uint64_t> agents) {
  ScenarioCursor rows{text};
  auto chosen = scenario_tasks(map, rows, agents);
  if (auto* bad = std::get_if<BenchmarkFileError>(&chosen)) return render_benchmark_error(name, *bad);
  ScenarioTasks& made = std::get<ScenarioTasks>(chosen);
  const uint64_t left_out = made.unreachable + made.cell_taken + made.no_side;
  // Without a requested number one usable row is enough; an empty list is refused either way.
  if ((agents && made.tasks.size() < *agents) || made.tasks.empty()) {
    // Every row was read: too few of them can be used.
    std::string refusal = cat("cannot place ", agents ? counted(*agents, "robot", "robots") : std::string("any robot"),
                              " from the ", counted(made.rows_read, "row", "rows"), " of ", name, ": ",
                              counted(made.tasks.size(), "row", "rows"), " can be placed");
    if (left_out != 0) refusal += cat("; ", causes(made));
    return refusal;
  }
  // Only the task list is moved out of `made`; its counts are still read below.
  ScenarioRobots robots{std::move(made.tasks), {}};
  // With 6 robots asked for, 9 rows read and 3 left out, this reads "skipped 3 of the first 9
  // rows".
  if (left_out != 0)
    robots.skipped = cat("skipped ", std::to_string(left_out), " of ", agents ? "the first " : "the ",
                         counted(made.rows_read, "row", "rows"), " of ", name, ": ", causes(made));
  return robots;
}
