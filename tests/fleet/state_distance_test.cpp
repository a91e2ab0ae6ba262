// State distances: on random small maps every entry equals the moves that a
// breadth-first search forwards from its pair needs to bring the package to
// the goal, a pair from which none do is unreachable, and distances too long
// for a byte stay lower bounds.
#include <gtest/gtest.h>

#include <deque>
#include <utility>

#include "fleet/state_distance.h"
#include "support/grid_rows.h"

namespace {

// The fewest moves of one robot, alone on the map, from (robot, package) to a state with the package on `goal`.
int32_t moves_to_goal(const FleetGrid& grid, int32_t robot, int32_t package, int32_t goal) {
  const auto cells = static_cast<size_t>(grid.height * grid.width);
  std::vector<int32_t> steps(cells * cells, -1);
  const auto at = [&](int32_t r, int32_t p) -> int32_t& {
    return steps[static_cast<size_t>(p) * cells + static_cast<size_t>(r)];
  };
  std::deque<std::pair<int32_t, int32_t>> queue{{robot, package}};
  at(robot, package) = 0;
  while (!queue.empty()) {
    const auto [r, p] = queue.front();
    queue.pop_front();
    if (p == goal) return at(r, p);
    for (int direction = 0; direction < 4; ++direction) {
      const int32_t next = neighbour(grid, r, direction);
      if (next == FLEET_NO_CELL) continue;
      const int32_t moved = next == p ? neighbour(grid, p, direction) : p;
      if (moved == FLEET_NO_CELL || at(next, moved) >= 0) continue;
      at(next, moved) = at(r, p) + 1;
      queue.push_back({next, moved});
    }
  }
  return -1;
}

TEST(StateDistances, EqualTheMovesOfAForwardSearchFromEveryPair) {
  SplitMix64 random{11};
  int reachable = 0, unreachable = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const auto rows =
        random_rows(random, 1 + static_cast<int>(random.below(5)), 2 + static_cast<int>(random.below(4)), 20);
    const FleetGrid grid = *build_fleet_grid(map_of(rows));
    const int32_t cells = grid.height * grid.width;
    std::vector<int32_t> open;
    for (int32_t cell = 0; cell < cells; ++cell)
      if (grid.free[static_cast<size_t>(cell)]) open.push_back(cell);
    if (open.size() < 2) continue;
    const int32_t goal = open[random.below(open.size())];
    const StateDistances table = *state_distances(grid, goal);
    for (const int32_t robot : open) {
      for (const int32_t package : open) {
        if (robot == package) continue;
        const int32_t expected = moves_to_goal(grid, robot, package, goal);
        const int32_t got = state_bound(table, grid, robot, package);
        if (expected < 0) {
          ++unreachable;
          EXPECT_EQ(got, STATE_UNREACHABLE) << trial << " robot " << robot << " package " << package;
        } else {
          ++reachable;
          EXPECT_EQ(got, expected) << trial << " robot " << robot << " package " << package;
        }
      }
    }
  }
  EXPECT_GT(reachable, 500);
  EXPECT_GT(unreachable, 500);
}

TEST(StateDistances, LongPushesAreHeldAsTheirLargestValue) {
  // 298 pushes down a corridor of 300 cells.
  const FleetGrid grid = *build_fleet_grid(map_of({std::string(300, '.')}));
  const StateDistances table = *state_distances(grid, 299);
  EXPECT_EQ(state_bound(table, grid, 0, 1), MOST_STATE_STEPS);
  EXPECT_EQ(state_bound(table, grid, 297, 298), 1);
  // Off the map, or behind the package's far side, no bound holds.
  EXPECT_EQ(state_bound(table, grid, 299, 298), STATE_UNREACHABLE);
  EXPECT_EQ(state_bound(table, grid, 300, 1), 0);
}

}  // namespace
