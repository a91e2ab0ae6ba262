// Push distances round the packages that stand on the map now: the exact
// (package, side) distances of side_distances.h to a goal, with every cell
// that `walls` marks kept out of both the package's and its robot's way.
// A pusher whose package is held up plans its way round the others by this;
// the walks round a package still count the static map only.
#pragma once

#include <cstdint>
#include <vector>

#include "lifelong/distance_tables.h"

// Fills `table` (4 per cell, as side_table) for `goal`; `walls` per cell, within the step's allowance
// (distance_tables.h). False when the goal itself is walled in or the allowance ran out first.
bool detour_table(DistanceTables& tables, int32_t goal, const std::vector<uint8_t>& walls, DistanceTable& table);
