// The bounds that let the push search drop states: the pair distances must be
// exactly the moves needed on the map (constraints aside), and the push
// distances, with Manhattan walks or with the walks around the package's
// start cell, must never exceed them and be infinite exactly when the goal
// cannot be reached; the walks around the package must never bound below the
// Manhattan ones. All checked against a breadth-first search of the test's own
// over all (robot, package) pairs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "planner/grid_index.h"
#include "planner/planner.h"
#include "planner/push_bound.h"
#include "planner/push_distances.h"
#include "planner/walk_bound.h"
#include "planner_fixtures.h"

namespace {

constexpr int32_t NONE = -1;

struct PairMove {
  int32_t robot;
  int32_t package;
};

// Every move of the robot from (robot, package), both on free cells and distinct.
std::vector<PairMove> moves(const GridIndex& grid, int32_t robot, int32_t package) {
  std::vector<PairMove> out;
  for (const Direction d : DIRECTIONS) {
    const int32_t next = neighbour(grid, robot, d);
    if (next == NO_CELL) continue;
    if (next != package) {
      out.push_back({next, package});
      continue;
    }
    const int32_t pushed = neighbour(grid, package, d);
    if (pushed != NO_CELL) out.push_back({next, pushed});
  }
  return out;
}

// Steps needed from every pair to a pair whose package is on the goal (NONE if never).
std::vector<int32_t> exact_steps(const GridIndex& grid, int32_t goal) {
  const int32_t n = grid.cells;
  std::vector<std::vector<int32_t>> into(static_cast<size_t>(n * n));
  for (int32_t r = 0; r < n; ++r)
    for (int32_t p = 0; p < n; ++p)
      if (r != p && is_free_code(grid, r) && is_free_code(grid, p))
        for (const PairMove& m : moves(grid, r, p))
          into[static_cast<size_t>(m.robot * n + m.package)].push_back(r * n + p);
  std::vector<int32_t> steps(static_cast<size_t>(n * n), NONE);
  std::vector<int32_t> queue;
  for (int32_t r = 0; r < n; ++r)
    if (r != goal && is_free_code(grid, r)) {
      steps[static_cast<size_t>(r * n + goal)] = 0;
      queue.push_back(r * n + goal);
    }
  for (size_t head = 0; head < queue.size(); ++head)
    for (int32_t before : into[static_cast<size_t>(queue[head])])
      if (steps[static_cast<size_t>(before)] == NONE) {
        steps[static_cast<size_t>(before)] = steps[static_cast<size_t>(queue[head])] + 1;
        queue.push_back(before);
      }
  return steps;
}

void check_map(const std::vector<std::string>& rows) {
  SCOPED_TRACE(testing::PrintToString(rows));
  const CellMap map = map_of(rows);
  GridIndex grid;
  refresh_grid_index(grid, map);
  PushTables push_tables;
  GoalTables<uint8_t> pair_tables;
  WalkTables walk_tables;
  TableScratch scratch;
  const int32_t n = grid.cells;
  // Whole-table entries 0: the push and walk tables keep their entries in blocks, as on a big map.
  for (int32_t goal = 0; goal < n; ++goal) {
    if (!is_free_code(grid, goal)) continue;
    PushBounds pushes_only{&push_distances(push_tables, grid, goal, PlannerOptions{}.goal_table_bytes, 0), nullptr, n};
    PushBounds exact = pushes_only;
    exact.pairs = &pair_distances(pair_tables, scratch, grid, goal, PlannerOptions{}.goal_table_bytes).values;
    const std::vector<int32_t> steps = exact_steps(grid, goal);
    for (int32_t r = 0; r < n; ++r)
      for (int32_t p = 0; p < n; ++p) {
        if (r == p || !is_free_code(grid, r) || !is_free_code(grid, p)) continue;
        SCOPED_TRACE("goal " + std::to_string(goal) + " robot " + std::to_string(r) + " package " + std::to_string(p));
        const int32_t wanted = steps[static_cast<size_t>(r * n + p)];
        ASSERT_EQ(state_bound(grid, exact, goal, r, p).steps, wanted == NONE ? UNREACHABLE : wanted);
        const int32_t bound = state_bound(grid, pushes_only, goal, r, p).steps;
        ASSERT_EQ(bound == UNREACHABLE, wanted == NONE);
        PushBounds walking = pushes_only;
        walking.walks =
            &walk_distances(walk_tables, grid, *pushes_only.pushes, p, PlannerOptions{}.goal_table_bytes, 0);
        walking.walk_package = p;
        const int32_t walked = state_bound(grid, walking, goal, r, p).steps;
        ASSERT_EQ(walked == UNREACHABLE, wanted == NONE);
        if (wanted == NONE) continue;
        ASSERT_LE(bound, wanted);
        ASSERT_LE(walked, wanted);
        ASSERT_GE(walked, bound);
      }
  }
}

TEST(PushBound, NeverExceedsTheStepsNeededAndIsInfiniteExactlyWhenStuck) {
  const std::vector<std::vector<std::string>> fixed = {
      {"....", "...."},
      {".....", ".#.#.", "....."},
      {"..#..", "..#..", ".....", "..#.."},
      {"#.###", "#...#", "###.#", "#...#", "#.###"},
      {"......", ".####.", ".#..#.", ".#..#.", "......"},
      // Walls ending beside cells, so that walks between sides go far around.
      {".......", "..#.#..", "..#.#..", "..#.#..", "......."},
  };
  for (const auto& rows : fixed) check_map(rows);
  SplitMix64 random{7};
  for (int round = 0; round < 60; ++round) {
    const int height = 1 + static_cast<int>(random.below(6));
    const int width = 1 + static_cast<int>(random.below(6));
    check_map(random_rows(random, height, width, random.below(45)));
  }
}

}  // namespace
