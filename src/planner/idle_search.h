// The idle search, for a robot without a package: the path of `last_time` + 1
// steps whose actions (wait, up, down, left, right) come first in dictionary
// order among those that keep clear of every constraint, which is the path the
// breadth-first search over (time, cell) that prefers waiting accepts first.
// `last_time` is the largest constraint time (0 for none); nothing when no
// such path exists.
#pragma once

#include <cstdint>
#include <optional>

#include "planner/grid_index.h"
#include "planner/planner.h"
#include "planner/types.h"
#include "planner/workspace.h"

// `work.grid` and `work.constraints` must already describe the call.
std::optional<Path> idle_search(Workspace& work, PlannerStats& stats, const CallCells& call, int32_t last_time);
