// Side walks: for a free cell p and two of its sides s and t in one side
// group, a lower bound on the steps a robot needs to walk from side s's cell
// to side t's cell without entering p. It is exact unless the walk is long:
// each search reaches a bounded number of cells, and a walk it did not find
// is at least as long as the search went deep. Built once per map.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "planner/cell_code.h"
#include "planner/side_groups.h"

inline constexpr uint8_t SIDE_WALK_CAP = 255;

struct SideWalks {
  std::vector<uint8_t> values;  // 6 per cell, one per pair of sides; 0 where the sides are not in one group
};

// The entry of the pair of distinct sides (a, b) among a cell's six.
constexpr size_t side_pair_slot(CellCode cell, Direction a, Direction b) {
  constexpr std::array<std::array<uint8_t, 4>, 4> pair{{{0, 0, 1, 2}, {0, 0, 3, 4}, {1, 3, 0, 5}, {2, 4, 5, 0}}};
  return slot(cell) * 6 + pair[direction_index(a)][direction_index(b)];
}

// `neighbours` holds 4 entries per cell (NO_CELL where not free) and `groups`
// the side groups of the same map. False when `stop` (looked at as a search
// does) ended the build first, leaving `walks` unusable.
bool build_side_walks(SideWalks& walks, const SideGroups& groups, const std::vector<CellCode>& neighbours,
                      int32_t cells, CallStop* stop = nullptr);

// Sides a and b of free cell `cell` are distinct, free and in one group.
inline int32_t side_walk(const SideWalks& walks, CellCode cell, Direction a, Direction b) {
  return walks.values[side_pair_slot(cell, a, b)];
}
