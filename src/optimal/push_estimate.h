// Lower bounds on the moves a robot needs, alone on the map, to bring its
// package onto its goal from a (robot cell, package cell) pair. Small maps get
// the exact distance of every pair, from a breadth-first search backwards
// from the goal; larger ones the pushes the package needs plus the walk to
// it by Manhattan distance. Both are consistent, and both say unreachable
// only where the map alone rules the goal out, so a search may drop such pairs.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "optimal/optimal_grid.h"

inline constexpr uint16_t OPTIMAL_UNREACHABLE = 0xFFFF;

struct PushEstimate {
  int32_t goal = OPTIMAL_NO_CELL;
  bool exact_pairs = false;
  // exact_pairs: package * cells + robot; otherwise per package cell its pushes to the goal
  std::vector<uint16_t> moves;
};

// The table for `goal`: exact pairs when cells * cells is at most `most_pair_entries`.
// `halted` is asked every few thousand states; a halted build returns false.
bool build_push_estimate(PushEstimate& estimate, const OptimalGrid& grid, int32_t goal, uint64_t most_pair_entries,
                         const std::function<bool()>& halted);

inline uint32_t estimate_moves(const PushEstimate& estimate, const OptimalGrid& grid, int32_t robot, int32_t package) {
  const auto cells = static_cast<size_t>(grid.cells());
  if (estimate.exact_pairs) return estimate.moves[static_cast<size_t>(package) * cells + static_cast<size_t>(robot)];
  const uint16_t pushes = estimate.moves[static_cast<size_t>(package)];
  if (pushes == OPTIMAL_UNREACHABLE || package == estimate.goal) return pushes;
  const Cell r = grid.cell_of[static_cast<size_t>(robot)];
  const Cell p = grid.cell_of[static_cast<size_t>(package)];
  const int64_t walk = std::abs(int64_t{r.row} - p.row) + std::abs(int64_t{r.column} - p.column) - 1;
  return pushes + static_cast<uint32_t>(walk > 0 ? walk : 0);
}
