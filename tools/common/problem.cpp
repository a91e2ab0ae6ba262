/*
 * Turns the text of a problem document into grid rows, tasks and a cell map, or into a message
 * saying why it cannot. parse_input reads the text; two helpers then look for what parses but
 * cannot become cells, and return nothing when they find no fault. Each check runs before the code
 * that indexes or maps what it checked, and the first failure ends the load.
 */
#include "common/problem.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "documents/input.h"

namespace {

// Only a shortage is refused. Numbers after the second are ignored, so [3,4,5] gives the cell (3,
// 4).
std::optional<std::string> short_array(size_t task, const char* member, const std::vector<int32_t>& numbers) {
  if (numbers.size() >= 2) return std::nullopt;
  return "task " + std::to_string(task) + ": `" + member + "` holds " + std::to_string(numbers.size()) +
         (numbers.size() == 1 ? " number" : " numbers") + ", but a cell needs two (row, column)";
}

// Row 0 sets the width; longer rows pass. The product is taken in 64 bits so that it cannot wrap:
// 50000 x 50000 gives 2500000000, above the 32-bit limit of 2147483647, and is refused.
std::optional<std::string> unmappable_grid(const GridRows& grid) {
  if (grid.empty()) return std::nullopt;
  const size_t width = grid.front().size();
  for (size_t row = 1; row < grid.size(); ++row)
    if (grid[row].size() < width)
      return "grid row " + std::to_string(row) + " holds " + std::to_string(grid[row].size()) +
             " cells, fewer than the " + std::to_string(width) + " of row 0";
  // Cell indices are 32-bit row * width + column.
  if (static_cast<uint64_t>(grid.size()) * width > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    return "the grid of " + std::to_string(grid.size()) + " x " + std::to_string(width) + " cells is too large";
  return std::nullopt;
}

}  // namespace

std::variant<Problem, std::string> load_problem(std::string_view text) {
  auto parsed = parse_input(text);
  if (auto* error = std::get_if<ParseError>(&parsed)) return render_parse_error(*error);
  Input& input = std::get<Input>(parsed);

  Problem problem;
  problem.tasks.reserve(input.tasks.size());
  for (size_t index = 0; index < input.tasks.size(); ++index) {
    const TaskInput& task = input.tasks[index];
    if (auto why = short_array(index, "robot", task.robot)) return *why;
    if (task.package)
      if (auto why = short_array(index, "package", *task.package)) return *why;
    if (auto why = short_array(index, "goal", task.goal)) return *why;
    Task converted;
    converted.start = {task.robot[0], task.robot[1]};
    if (task.package) converted.package = Cell{(*task.package)[0], (*task.package)[1]};
    converted.goal = {task.goal[0], task.goal[1]};
    problem.tasks.push_back(converted);
  }
  if (auto why = unmappable_grid(input.grid)) return *why;
  // The map must be built before the next line moves the rows out of `input`.
  problem.map = build_cell_map(input.grid);
  problem.grid = std::move(input.grid);
  return problem;
}
