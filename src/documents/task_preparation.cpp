/*
 * Checks parsed input before planning and turns it into the planner's types. prepare_tasks takes
 * the tasks in order, testing the coordinate arrays of each before converting them, and stops at
 * the first short one. check_grid compares the row lengths with row 0 and then hands the
 * dimensions to check_grid_size, which can also be called alone when only the size is known.
 */
#include "documents/task_preparation.h"

#include <cstdint>
#include <limits>

namespace {

std::optional<std::string> short_array(size_t task_index, const char* member, const std::vector<int32_t>& numbers) {
  // Only a lower bound: an array of three numbers passes, and to_cell ignores the third.
  if (numbers.size() >= 2) return std::nullopt;
  return "task " + std::to_string(task_index) + ": member `" + member + "` holds " + std::to_string(numbers.size()) +
         (numbers.size() == 1 ? " number" : " numbers") + ", but a cell needs two (row, column)";
}

// Indexes without a check, so short_array must have passed the array first.
Cell to_cell(const std::vector<int32_t>& numbers) { return {numbers[0], numbers[1]}; }

}  // namespace

std::variant<TaskList, std::string> prepare_tasks(std::vector<TaskInput>&& tasks) {
  TaskList list;
  list.reserve(tasks.size());
  for (size_t index = 0; index < tasks.size(); ++index) {
    TaskInput& input = tasks[index];
    if (auto problem = short_array(index, "robot", input.robot)) return *problem;
    if (input.package)
      if (auto problem = short_array(index, "package", *input.package)) return *problem;
    if (auto problem = short_array(index, "goal", input.goal)) return *problem;
    Task task;
    task.start = to_cell(input.robot);
    if (input.package) task.package = to_cell(*input.package);
    task.goal = to_cell(input.goal);
    list.push_back(task);
    // Frees this task's arrays as soon as they are converted, so the input shrinks while the list
    // grows. After an error return the earlier inputs are therefore already emptied.
    input = TaskInput{};
  }
  tasks.clear();
  tasks.shrink_to_fit();
  return list;
}

std::optional<std::string> check_grid(const GridRows& grid) {
  if (grid.empty()) return "the grid has no rows, but there are tasks to plan on it";
  const size_t width = grid.front().size();
  // Longer rows pass; the width used from here on is that of row 0.
  for (size_t row = 1; row < grid.size(); ++row)
    if (grid[row].size() < width)
      return "grid row " + std::to_string(row) + " holds " + std::to_string(grid[row].size()) +
             " cells, fewer than the " + std::to_string(width) + " of row 0";
  return check_grid_size(grid.size(), width);
}

std::optional<std::string> check_grid_size(uint64_t height, uint64_t width) {
  // With width 1000 the quotient is 2147483647 / 6 / 1000 = 357913: that height passes, while
  // 357914 would need 2147484000 steps and is refused.
  const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  // Dividing first keeps the test itself free of overflow.
  if (width != 0 && height > limit / 6 / width)
    return "the grid of " + std::to_string(height) + " x " + std::to_string(width) +
           " cells is too large: the push horizon 6*H*W exceeds 2147483647 time steps";
  // Reached with a too large height only when the width is 0, since the product test skips that
  // case.
  if (height > limit) return "the grid of " + std::to_string(height) + " rows is too large";
  return std::nullopt;
}
