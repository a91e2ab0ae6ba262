// The conflicts between robots' paths, the earliest of each pair of robots:
// two bodies (robot or package) on one cell at one step, or two bodies
// swapping cells between two steps. A path stands on its last step for ever
// after it, so a robot that has ended meets those that come by later. Pairs
// come in order of time, then of the robots met in the scan.
#pragma once

#include <cstdint>
#include <vector>

#include "optimal/robot_tables.h"

struct PairConflict {
  int32_t first = 0;  // the lower robot number
  int32_t second = 0;
  int32_t time = 0;
  bool edge = false;
  int32_t cell = OPTIMAL_NO_CELL;  // vertex: the cell both hold; edge: the cell `first`'s body leaves
  int32_t direction = 0;           // edge: the direction `first`'s body moves in; `second`'s moves back
  int32_t other = OPTIMAL_NO_CELL; // edge: the cell `first`'s body enters, which `second`'s leaves
};

// Reused working storage, sized for the map.
struct PairConflictScratch {
  std::vector<int32_t> holder_now, holder_before;  // per cell: robot * 2 + body, valid when stamped
  std::vector<uint32_t> stamp_now, stamp_before;
  uint32_t stamp = 0;
};

// Every conflicting pair of `paths` (null entries skipped) with its first conflict.
std::vector<PairConflict> find_pair_conflicts(const OptimalGrid& grid, const std::vector<const OptimalPath*>& paths,
                                              PairConflictScratch& scratch);
