// The side walks against a breadth-first search of the test's own: for every
// free cell and every two of its sides in one group, the shortest walk between
// the sides' cells that never enters the cell. On maps of fewer cells than one
// search may reach they are exact; beside a long wall on a larger map they
// must still never exceed the walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "planner/grid_index.h"
#include "planner/side_walks.h"
#include "planner_fixtures.h"

namespace {

constexpr int32_t NONE = -1;

// Steps from `from` to `to` over free cells, never entering `avoid` (NONE if never).
int32_t walk_avoiding(const GridIndex& grid, CellCode from, CellCode to, CellCode avoid) {
  std::vector<int32_t> steps(static_cast<size_t>(grid.cells), NONE);
  std::vector<CellCode> queue{from};
  steps[slot(from)] = 0;
  for (size_t head = 0; head < queue.size(); ++head)
    for (const Direction d : DIRECTIONS) {
      const CellCode next = neighbour(grid, queue[head], d);
      if (next == NO_CELL || next == avoid || steps[slot(next)] != NONE) continue;
      steps[slot(next)] = steps[slot(queue[head])] + 1;
      queue.push_back(next);
    }
  return steps[slot(to)];
}

// Checks every pair of sides in one group; `exact` asks for equality, else the
// side walk must lie between the least walk between such sides and the walk.
int check_map(const std::vector<std::string>& rows, bool exact) {
  SCOPED_TRACE(testing::PrintToString(rows));
  GridIndex grid;
  refresh_grid_index(grid, map_of(rows));
  int pairs = 0;
  for (CellCode cell = 0; cell < grid.cells; ++cell) {
    if (!is_free_code(grid, cell)) continue;
    for (const Direction a : DIRECTIONS)
      for (const Direction b : DIRECTIONS) {
        if (direction_index(a) >= direction_index(b)) continue;
        const uint8_t group = grid.groups.side_group[side_slot(cell, a)];
        if (group == NO_SIDE || grid.groups.side_group[side_slot(cell, b)] != group) continue;
        SCOPED_TRACE("cell " + std::to_string(cell) + " sides " + std::to_string(direction_index(a)) + " " +
                     std::to_string(direction_index(b)));
        const int32_t walk = walk_avoiding(grid, neighbour(grid, cell, a), neighbour(grid, cell, b), cell);
        EXPECT_NE(walk, NONE);
        const int32_t value = side_walk(grid.side_walks, cell, a, b);
        EXPECT_EQ(value, side_walk(grid.side_walks, cell, b, a));
        EXPECT_TRUE(!exact || value == std::min<int32_t>(walk, SIDE_WALK_CAP)) << value << " for a walk of " << walk;
        EXPECT_LE(value, walk);
        EXPECT_GE(value, b == opposite(a) ? 4 : 2);
        ++pairs;
      }
  }
  return pairs;
}

TEST(SideWalks, AreTheWalksAroundTheCell) {
  const std::vector<std::vector<std::string>> fixed = {
      {"...", "...", "..."},
      {"......", ".####.", ".#..#.", ".#..#.", "......"},
      {".......", "..#.#..", "..#.#..", "..#.#..", "......."},
      {"#.###", "#...#", "###.#", "#...#", "#.###"},
  };
  int pairs = 0;
  for (const auto& rows : fixed) pairs += check_map(rows, true);
  SplitMix64 random{11};
  for (int round = 0; round < 80; ++round) {
    const int height = 2 + static_cast<int>(random.below(12));
    const int width = 2 + static_cast<int>(random.below(12));
    std::vector<std::string> rows = random_rows(random, height, width, random.below(40));
    rows[0][0] = rows[0][1] = rows[1][0] = rows[1][1] = '.';  // a cell with two sides in one group at least
    pairs += check_map(rows, true);
  }
  EXPECT_GT(pairs, 1000);
}

// A wall down the middle of a 40x60 map, open only at the top row: the walk
// between the sides of its lower end goes around it, further than one search
// may reach.
TEST(SideWalks, NeverExceedTheWalksBesideALongWall) {
  std::vector<std::string> rows(40, std::string(60, '.'));
  for (size_t row = 1; row < 39; ++row) rows[row][30] = '#';
  EXPECT_GT(check_map(rows, false), 0);
  GridIndex grid;
  refresh_grid_index(grid, map_of(rows));
  const CellCode end = 39 * 60 + 30;
  EXPECT_LT(side_walk(grid.side_walks, end, Direction::Left, Direction::Right),
            walk_avoiding(grid, end - 1, end + 1, end));
}

}  // namespace
