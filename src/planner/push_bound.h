// Lower bounds on the time a push search still needs from a state, read from
// the goal's push distances or, when the map has them, its exact pair
// distances. A bound is infinite exactly when no sequence of moves on the map,
// constraints aside, brings the package onto the goal, and one move lowers it
// by at most one (both tables are distances in a graph that holds every move).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "planner/grid_index.h"
#include "planner/push_distances.h"

inline constexpr int32_t UNREACHABLE = std::numeric_limits<int32_t>::max();

struct PushBounds {
  const std::vector<uint16_t>* pushes = nullptr;  // always present
  const std::vector<uint16_t>* pairs = nullptr;   // exact; only on small maps
  int32_t cells = 0;
};

inline int32_t table_bound(uint16_t value) { return value == PUSHES_UNREACHABLE ? UNREACHABLE : value; }

// Robot standing on side `side` of the package's free cell `package`.
inline int32_t side_bound(const PushBounds& bounds, int32_t package, int side) {
  return table_bound((*bounds.pushes)[static_cast<size_t>(package) * 4 + static_cast<size_t>(side)]);
}

// Robot and package on distinct free cells; needs the pair table.
inline int32_t pair_bound(const PushBounds& bounds, int32_t robot, int32_t package) {
  return table_bound((*bounds.pairs)[static_cast<size_t>(package) * static_cast<size_t>(bounds.cells) +
                                     static_cast<size_t>(robot)]);
}

// Robot on free cell `robot`, package on cell `package` (robot != package);
// the package may stand anywhere, also off the map.
int32_t state_bound(const GridIndex& grid, const PushBounds& bounds, int32_t goal, int32_t robot, int32_t package);

// The start state, whose robot may stand off the map, on a blocked cell or on
// the package: the bound of its cheapest successor plus one, or the ordinary
// bound when the robot stands on another free cell.
int32_t start_bound(const GridIndex& grid, const PushBounds& bounds, const CallCells& call);
