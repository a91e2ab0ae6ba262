// The path the push search returns, chosen from the layers of a sweep that
// found the earliest arrival, without the search. The search's open list takes
// equal priorities in generation order, so of two states of one time step it
// takes first the one with the smaller estimate, then the one with the earlier
// parent, then the one reached by the earlier action; a state's parent is its
// earliest predecessor. Unrolled, the path it returns is, among all paths that
// arrive at the earliest time, the one whose estimates read from the arrival
// back to the start come first in dictionary order, and among those the one
// whose actions read from the start come first.
#pragma once

#include <cstdint>

#include "model/cell.h"
#include "planner/constraint_index.h"
#include "planner/grid_index.h"
#include "planner/search_scratch.h"
#include "planner/types.h"

// `scratch` holds the layers of a sweep that found `arrival` under `constraints`.
Path layered_path(const GridIndex& grid, const ConstraintIndex& constraints, const CallCells& call,
                  ReachScratch& scratch, int32_t arrival, Cell goal);
