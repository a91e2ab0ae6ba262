// The driver's own steps: UTF-8 check, task preparation, grid checks, result assembly.
#include <gtest/gtest.h>

#include "main/results.h"
#include "main/task_preparation.h"
#include "main/utf8.h"

namespace {

TEST(Utf8, AcceptsWellFormedAndRejectsEveryMalformedShape) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ascii text, long enough for the eight-byte stride", true},
      {"\xC3\xA9", true},            // U+00E9
      {"\xE2\x82\xAC", true},        // U+20AC
      {"\xF0\x9F\x98\x80", true},    // U+1F600
      {"\xF4\x8F\xBF\xBF", true},    // U+10FFFF
      {std::string("\0", 1), true},  // NUL is valid UTF-8
      {"\x80", false},               // lone continuation byte
      {"\xC0\xAF", false},           // overlong
      {"\xC1\xBF", false},           // overlong
      {"\xE0\x80\xAF", false},       // overlong
      {"\xED\xA0\x80", false},       // surrogate U+D800
      {"\xF0\x80\x80\xAF", false},   // overlong
      {"\xF4\x90\x80\x80", false},   // above U+10FFFF
      {"\xF5\x80\x80\x80", false},   // invalid lead
      {"\xFF", false},
      {"abc\xE2\x82", false},   // cut off at the end
      {"\xE2\x28\xA1", false},  // bad continuation
      {"12345678\xC3", false},  // cut off after a stride
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TaskInput task_input(std::vector<int32_t> robot, std::optional<std::vector<int32_t>> package,
                     std::vector<int32_t> goal) {
  return TaskInput{std::move(robot), std::move(package), std::move(goal)};
}

TEST(TaskPreparation, TakesTheFirstTwoNumbersAndKeepsOrder) {
  std::vector<TaskInput> inputs;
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
  EXPECT_EQ(check_grid_size(2, 178956970), std::nullopt);
  EXPECT_EQ(check_grid_size(1ull << 40, 1ull << 40).has_value(), true);
  EXPECT_EQ(check_grid_size(5, 0), std::nullopt);
}

TEST(CellModel, OnlyTheSingleNumberSignBlocks) {
  const GridRows rows = {{"#", ".", "##", "# ", "", "a"}, {".", ".", ".", ".", ".", "."}};
  const CellMap map = build_cell_map(rows);
  EXPECT_EQ(map.height, 2);
  EXPECT_EQ(map.width, 6);
  EXPECT_FALSE(is_free(map, {0, 0}));
  for (int32_t column = 1; column < 6; ++column) EXPECT_TRUE(is_free(map, {0, column})) << column;
  EXPECT_FALSE(is_free(map, {-1, 0}));
  EXPECT_FALSE(is_free(map, {0, 6}));
  EXPECT_FALSE(is_free(map, {2, 0}));
}

TEST(Results, KeysAreDecimalRobotNumbersInAscendingOrder) {
  EXPECT_FALSE(build_results(std::nullopt).has_value());
  EXPECT_TRUE(build_results(std::vector<Path>{})->empty());

  std::vector<Path> solution(11, Path{Step{{1, 2}, {1, 2}}});
  solution[0] = Path{Step{{1, 2}, {1, 2}}, Step{{1, 3}, {1, 3}}};
  const auto results = build_results(std::move(solution));
  ASSERT_TRUE(results.has_value());
  ASSERT_EQ(results->size(), 11u);
  EXPECT_EQ((*results)[0].key, "0");
  EXPECT_EQ((*results)[10].key, "10");
  const std::vector<StepPair> expected = {{CellPair{1, 2}, CellPair{1, 2}}, {CellPair{1, 3}, CellPair{1, 3}}};
  EXPECT_EQ((*results)[0].steps, expected);
}

}  // namespace
