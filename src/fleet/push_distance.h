// A lower bound on the pushes that bring a package from each cell to one
// goal: the steps of a package that may move from p to q only when q is free
// and the cell behind p, seen from q, is free for the pushing robot. A cell
// with no such route can never bring its package to the goal.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "fleet/fleet_grid.h"

// Two bytes a cell, since a fleet of thousands keeps one table per goal:
// distances beyond MOST_PUSHES are held as MOST_PUSHES, which keeps them lower bounds.
inline constexpr int32_t FLEET_UNREACHABLE = 65535;
inline constexpr int32_t MOST_PUSHES = 65534;

using PushDistances = std::vector<uint16_t>;

// Per map index; FLEET_UNREACHABLE where the package can never reach `goal`. Only
// the goal's own entry is 0. None when the halt comes first.
std::optional<PushDistances> push_distances(const FleetGrid& grid, int32_t goal, const Halt& halt = {});
