// Task preparation and the grid check: what they accept and the exact words of each refusal.
#include <gtest/gtest.h>

#include "documents/task_preparation.h"

namespace {

// Builds small task lists and grid shapes in memory and compares what preparation and the grid
// checks return with exact values. Preparation yields a variant: the task list on success, or a
// message string on refusal. The grid checks return an empty optional for acceptance and the
// message otherwise.
TaskInput task_input(std::vector<int32_t> robot, std::optional<std::vector<int32_t>> package,
                     std::vector<int32_t> goal) {
  return TaskInput{std::move(robot), std::move(package), std::move(goal)};
}

TEST(TaskPreparation, TakesTheFirstTwoNumbersAndKeepsOrder) {
  std::vector<TaskInput> inputs;
  // The 99 is dropped, while -5 and 2147483647 come through unchanged: preparation does not hold
  // cells against a grid.
  inputs.push_back(task_input({2, 3, 99}, std::nullopt, {-5, 2147483647}));
  inputs.push_back(task_input({0, 0}, std::vector<int32_t>{1, 1, 1}, {4, 4}));
  auto prepared = prepare_tasks(std::move(inputs));
  ASSERT_TRUE(std::holds_alternative<TaskList>(prepared));
  const TaskList& tasks = std::get<TaskList>(prepared);
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].start, (Cell{2, 3}));
  EXPECT_FALSE(tasks[0].package.has_value());
  EXPECT_EQ(tasks[0].goal, (Cell{-5, 2147483647}));
  EXPECT_EQ(tasks[1].package, (Cell{1, 1}));
}

TEST(TaskPreparation, NamesTheTaskAndMemberOfAShortArray) {
  const struct {
    TaskInput input;
    std::string message;
  } cases[] = {
      {task_input({}, std::nullopt, {0, 0}),
       "task 1: member `robot` holds 0 numbers, but a cell needs two (row, column)"},
      {task_input({0, 0}, std::vector<int32_t>{3}, {0, 0}),
       "task 1: member `package` holds 1 number, but a cell needs two (row, column)"},
      {task_input({0, 0}, std::nullopt, {1}),
       "task 1: member `goal` holds 1 number, but a cell needs two (row, column)"},
  };
  for (const auto& c : cases) {
    std::vector<TaskInput> inputs;
    // A valid task goes first so that the bad one sits at index 1; "task 1" in the messages
    // therefore pins counting from zero.
    inputs.push_back(task_input({0, 0}, std::nullopt, {0, 0}));
    inputs.push_back(c.input);
    auto prepared = prepare_tasks(std::move(inputs));
    ASSERT_TRUE(std::holds_alternative<std::string>(prepared)) << c.message;
    EXPECT_EQ(std::get<std::string>(prepared), c.message);
  }
}

TEST(GridCheck, RejectsGridsOutsideThePlanningModel) {
  const auto row = [](size_t width) { return std::vector<std::string>(width, "."); };
  EXPECT_EQ(check_grid({}), "the grid has no rows, but there are tasks to plan on it");
  EXPECT_EQ(check_grid({row(3), row(3), row(2)}), "grid row 2 holds 2 cells, fewer than the 3 of row 0");
  EXPECT_EQ(check_grid({row(2), row(5)}), std::nullopt) << "longer rows are fine: the extra cells are never read";
  EXPECT_EQ(check_grid({row(0)}), std::nullopt) << "a first row without cells leaves no cell on the map";
  // 6 * 2 * 178956971 = 2147483652 leaves the 32-bit range; one column less does not.
  EXPECT_EQ(check_grid_size(2, 178956971),
            "the grid of 2 x 178956971 cells is too large: the push horizon 6*H*W exceeds 2147483647 time steps");
  // 6 * 2 * 178956970 = 2147483640 still fits below 2147483647.
  EXPECT_EQ(check_grid_size(2, 178956970), std::nullopt);
  // 2^40 * 2^40 is 2^80, which wraps to 0 in 64 bits, so a check that simply multiplied would
  // accept this grid.
  EXPECT_EQ(check_grid_size(1ull << 40, 1ull << 40).has_value(), true);
  // With no columns the horizon is 0; a check that divides the limit by the width has to treat
  // this case apart.
  EXPECT_EQ(check_grid_size(5, 0), std::nullopt);
}

}  // namespace
