// Push distances searched as they are asked for: on maps with walls,
// corridors, dead ends and rooms every answer equals a full search's, in
// whatever order the cells are asked for and however often the tables are
// emptied to stay within their bytes; past a full window an answer is never
// more than the full search's, and unreachable only where that says so too.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "fleet/push_distance.h"
#include "support/grid_rows.h"

namespace {

constexpr int32_t NONE = -1;

// The pushes from every cell to `goal` by a search over (row, column): a
// package moves one step when the cell ahead and the cell behind it are free.
std::vector<int32_t> full_search(const std::vector<std::string>& rows, int32_t goal) {
  const auto height = static_cast<int32_t>(rows.size());
  const auto width = static_cast<int32_t>(rows[0].size());
  const auto open = [&](int32_t r, int32_t c) {
    return r >= 0 && r < height && c >= 0 && c < width && rows[static_cast<size_t>(r)][static_cast<size_t>(c)] != '#';
  };
  std::vector<int32_t> pushes(static_cast<size_t>(height * width), NONE);
  pushes[static_cast<size_t>(goal)] = 0;
  std::deque<int32_t> queue{goal};
  const int32_t steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  while (!queue.empty()) {
    const int32_t cell = queue.front();
    queue.pop_front();
    for (const auto& step : steps) {
      // The package came from (r, c), pushed by a robot one step further back.
      const int32_t r = cell / width + step[0], c = cell % width + step[1];
      if (!open(r, c) || !open(r + step[0], c + step[1]) || pushes[static_cast<size_t>(r * width + c)] != NONE)
        continue;
      pushes[static_cast<size_t>(r * width + c)] = pushes[static_cast<size_t>(cell)] + 1;
      queue.push_back(r * width + c);
    }
  }
  return pushes;
}

struct MapCase {
  const char* name;
  std::vector<std::string> rows;
};

std::vector<MapCase> map_cases() {
  std::vector<MapCase> cases = {
      {"corridor", {"..........", "##########"}},
      {"dead ends",
       {"#.########", "#........#", "#.##.###.#", "#.#...#..#", "###.#.#.##", "#.......##", "####.#####"}},
      {"rooms",
       {"..........#.........", "..........#.........", "....................", "..........#.........",
        "#####.#########.####", "..........#.........", "..........#.........", "...................."}},
      {"walls and pillars", {"........", ".#.#.#..", "........", "..####..", "........", ".#....#.", "........"}},
      {"one cell", {"."}},
  };
  SplitMix64 random{5};
  for (int trial = 0; trial < 6; ++trial) cases.push_back({"random", random_rows(random, 12, 15, 25)});
  return cases;
}

std::vector<int32_t> free_cells(const FleetGrid& grid) {
  std::vector<int32_t> cells;
  for (int32_t cell = 0; cell < grid.height * grid.width; ++cell)
    if (grid.free[static_cast<size_t>(cell)]) cells.push_back(cell);
  return cells;
}

int32_t expected_value(const std::vector<int32_t>& full, int32_t cell) {
  return full[static_cast<size_t>(cell)] == NONE ? FLEET_UNREACHABLE : full[static_cast<size_t>(cell)];
}

TEST(PushDistances, EqualAFullSearchInAnyOrderOfQuestions) {
  SplitMix64 random{17};
  for (const MapCase& map : map_cases()) {
    const FleetGrid grid = *build_fleet_grid(map_of(map.rows));
    const std::vector<int32_t> cells = free_cells(grid);
    for (const int32_t goal : cells) {
      const std::vector<int32_t> full = full_search(map.rows, goal);
      // Asked in ascending order, in a shuffled order, and after settling one random start.
      for (int order = 0; order < 3; ++order) {
        FleetPushTables tables;
        FleetPushTable& table = fleet_push_table(tables, goal);
        std::vector<int32_t> asked = cells;
        if (order > 0) {
          for (size_t i = asked.size(); i > 1; --i) std::swap(asked[i - 1], asked[random.below(i)]);
        }
        if (order == 2) {
          int32_t value = 0;
          ASSERT_TRUE(settle_pushes(table, grid, asked[0], Halt{}, value));
          EXPECT_EQ(value, expected_value(full, asked[0])) << map.name;
        }
        for (const int32_t cell : asked) {
          EXPECT_EQ(pushes_to_goal(table, grid, cell), expected_value(full, cell))
              << map.name << " goal " << goal << " cell " << cell << " order " << order;
        }
      }
    }
  }
}

TEST(PushDistances, EmptyingTablesToStayWithinTheirBytesKeepsEveryAnswer) {
  for (const MapCase& map : map_cases()) {
    const FleetGrid grid = *build_fleet_grid(map_of(map.rows));
    const std::vector<int32_t> cells = free_cells(grid);
    FleetPushTables tables;
    tables.most_bytes = 1;  // every search empties every other table
    std::vector<std::vector<int32_t>> full;
    for (const int32_t goal : cells) full.push_back(full_search(map.rows, goal));
    // Questions go round the goals, so each table is emptied and searched again between its answers.
    for (const int32_t cell : cells) {
      for (size_t g = 0; g < cells.size(); ++g) {
        EXPECT_EQ(pushes_to_goal(fleet_push_table(tables, cells[g]), grid, cell), expected_value(full[g], cell))
            << map.name << " goal " << cells[g] << " cell " << cell;
      }
    }
    if (cells.size() > 2) {
      EXPECT_GT(tables.evictions, 0U) << map.name;
    }
  }
}

TEST(PushDistances, PastAFullWindowAnswersStayLowerBounds) {
  // 180 x 180 cells, more than a window may hold until a start far away is settled.
  SplitMix64 random{23};
  std::vector<std::string> rows = random_rows(random, 180, 180, 15);
  rows[90][90] = '.';
  const int32_t goal = 90 * 180 + 90;
  const FleetGrid grid = *build_fleet_grid(map_of(rows));
  const std::vector<int32_t> full = full_search(rows, goal);
  FleetPushTables tables;
  FleetPushTable& table = fleet_push_table(tables, goal);
  int32_t exact = 0, lower = 0, farthest = goal;
  for (const int32_t cell : free_cells(grid)) {
    const int32_t got = pushes_to_goal(table, grid, cell);
    const int32_t want = expected_value(full, cell);
    if (want != FLEET_UNREACHABLE && want > expected_value(full, farthest)) farthest = cell;
    if (got == want) {
      ++exact;
    } else {
      ++lower;
      EXPECT_LT(got, want) << cell;
    }
  }
  EXPECT_GT(exact, 1000);
  EXPECT_GT(lower, 1000);
  EXPECT_LE(int64_t{table.rows} * table.columns, PUSH_WINDOW_LEAST_CELLS);
  // A start asked for exactly is settled however far it lies.
  int32_t value = 0;
  ASSERT_TRUE(settle_pushes(table, grid, farthest, Halt{}, value));
  EXPECT_EQ(value, expected_value(full, farthest));
  for (const int32_t cell : free_cells(grid)) EXPECT_LE(pushes_to_goal(table, grid, cell), expected_value(full, cell));
}

}  // namespace
