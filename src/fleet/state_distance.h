// On small maps, the exact number of moves that bring a package from every
// (robot cell, package cell) pair to one goal with the map to itself: the
// planner's pair search (planner/pair_moves.h) over the map's cells. It
// bounds a timed search's remaining steps far more tightly than push counts
// and Manhattan walks where walls make robots walk around.
// One byte a pair; longer distances are held as MOST_STATE_STEPS, which keeps
// them lower bounds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "fleet/fleet_grid.h"

inline constexpr uint8_t STATE_UNREACHABLE = 0xFF;
inline constexpr uint8_t MOST_STATE_STEPS = 0xFE;

// Maps of at most this many cells (64 x 64) get the tables: one is cells *
// cells bytes (16 MiB here), so the solver's byte limit keeps the first few goals.
inline constexpr int32_t STATE_TABLE_MOST_CELLS = 4096;

// package * cells + robot, for map cells (cells = height * width).
using StateDistances = std::vector<uint8_t>;

// None when the halt comes first.
std::optional<StateDistances> state_distances(const FleetGrid& grid, int32_t goal, const Halt& halt = {});

// The table's value for a robot and package on distinct free map cells, or 0
// (no bound) for any other: a robot may start on its own package, on a
// blocked cell or off the map, and step off it.
inline int32_t state_bound(const StateDistances& table, const FleetGrid& grid, int32_t robot, int32_t package) {
  const int32_t cells = grid.height * grid.width;
  if (robot >= cells || package >= cells || robot == package || !grid.free[static_cast<size_t>(robot)]) return 0;
  return table[static_cast<size_t>(package) * static_cast<size_t>(cells) + static_cast<size_t>(robot)];
}
