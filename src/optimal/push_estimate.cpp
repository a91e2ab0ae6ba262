/*
 * Fills a table of move counts by searching backwards from the goal, with a plain vector as the
 * queue and an index as its head. Small grids get one entry per package and robot pair, others one
 * per package cell, and exact_pairs tells estimate_moves which layout to read. In both searches
 * OPTIMAL_UNREACHABLE doubles as the mark for not yet visited. A halted build leaves the table
 * part filled, so the returned flag must be checked before use.
 */
#include "optimal/push_estimate.h"

#include <cstdlib>

namespace {

// Ties direction 0 to 1 and 2 to 3, so grid.next must order its neighbours the same way.
constexpr int32_t OPPOSITE[4] = {1, 0, 3, 2};

bool fill_pairs(PushEstimate& estimate, const OptimalGrid& grid, const std::function<bool()>& halted) {
  const auto cells = static_cast<uint32_t>(grid.cells());
  estimate.moves.assign(static_cast<size_t>(cells) * cells, OPTIMAL_UNREACHABLE);
  // Each entry packs a pair into 32 bits, so cells * cells must not exceed 2^32.
  std::vector<uint32_t> queue;
  const auto goal = static_cast<uint32_t>(estimate.goal);
  for (uint32_t robot = 0; robot < cells; ++robot)
    if (robot != goal) {
      estimate.moves[static_cast<size_t>(goal) * cells + robot] = 0;
      queue.push_back(goal * cells + robot);
    }
  for (size_t head = 0; head < queue.size(); ++head) {
    if ((head & 4095) == 0 && halted && halted()) return false;
    const uint32_t package = queue[head] / cells, robot = queue[head] % cells;
    const uint16_t next_moves = static_cast<uint16_t>(estimate.moves[queue[head]] + 1);
    // One more than 65534 would equal the unreachable mark, so such entries are not expanded.
    if (next_moves == OPTIMAL_UNREACHABLE) continue;
    auto reach = [&](uint32_t from_robot, uint32_t from_package) {
      uint16_t& moves = estimate.moves[static_cast<size_t>(from_package) * cells + from_robot];
      if (moves != OPTIMAL_UNREACHABLE) return;
      moves = next_moves;
      queue.push_back(from_package * cells + from_robot);
    };
    for (int32_t direction = 0; direction < 4; ++direction) {
      // A walk into `robot` from its neighbour, the package standing still.
      const int32_t before = grid.next[robot][static_cast<size_t>(direction)];
      if (before != OPTIMAL_NO_CELL && static_cast<uint32_t>(before) != package)
        reach(static_cast<uint32_t>(before), package);
      // A push: the package one step ahead of the robot, which came from behind.
      if (static_cast<uint32_t>(grid.next[robot][static_cast<size_t>(direction)]) == package) {
        // Undoing a push moves both back one cell: with cells 4, 5, 6 in a row, robot 5 and
        // package 6 come from robot 4 and package 5.
        const int32_t behind = grid.next[robot][static_cast<size_t>(OPPOSITE[direction])];
        if (behind != OPTIMAL_NO_CELL) reach(static_cast<uint32_t>(behind), robot);
      }
    }
  }
  return true;
}

bool fill_pushes(PushEstimate& estimate, const OptimalGrid& grid, const std::function<bool()>& halted) {
  estimate.moves.assign(static_cast<size_t>(grid.cells()), OPTIMAL_UNREACHABLE);
  std::vector<int32_t> queue{estimate.goal};
  estimate.moves[static_cast<size_t>(estimate.goal)] = 0;
  for (size_t head = 0; head < queue.size(); ++head) {
    if ((head & 4095) == 0 && halted && halted()) return false;
    const int32_t to = queue[head];
    const uint16_t next_moves = static_cast<uint16_t>(estimate.moves[static_cast<size_t>(to)] + 1);
    if (next_moves == OPTIMAL_UNREACHABLE) continue;
    for (int32_t direction = 0; direction < 4; ++direction) {
      // The package came from `from` one step against the push, the robot one further back.
      const int32_t from = grid.next[static_cast<size_t>(to)][static_cast<size_t>(OPPOSITE[direction])];
      if (from == OPTIMAL_NO_CELL) continue;
      // The robot needs room behind the package: to push it from 5 to 6 it must stand on 4, so
      // with no cell there the push is left out.
      if (grid.next[static_cast<size_t>(from)][static_cast<size_t>(OPPOSITE[direction])] == OPTIMAL_NO_CELL) continue;
      uint16_t& moves = estimate.moves[static_cast<size_t>(from)];
      if (moves != OPTIMAL_UNREACHABLE) continue;
      moves = next_moves;
      queue.push_back(from);
    }
  }
  return true;
}

}  // namespace

bool build_push_estimate(PushEstimate& estimate, const OptimalGrid& grid, int32_t goal, uint64_t most_pair_entries,
                         const std::function<bool()>& halted) {
  estimate.goal = goal;
  const auto cells = static_cast<uint64_t>(grid.cells());
  // Multiplied in 64 bits; a grid of 300 cells needs 90000 entries.
  estimate.exact_pairs = cells * cells <= most_pair_entries;
  return estimate.exact_pairs ? fill_pairs(estimate, grid, halted) : fill_pushes(estimate, grid, halted);
}
