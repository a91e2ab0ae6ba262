// The driver's own steps: the cell model it builds and the result assembly.
#include <gtest/gtest.h>

#include "main/results.h"
#include "model/cell.h"

namespace {

// Checks two driver steps without running the planner. The first test marks cells through
// build_cell_map and queries them with is_free, which must also refuse cells beyond the edges; the
// second checks how build_results numbers paths and converts their steps.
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

  // Eleven paths are the fewest that reach a two-digit key. Sorted as text, "10" would land at
  // index 2, right after "1".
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
