// The earliest time at which the package can stand on the goal under a call's
// constraints, by an A* search over (time, robot cell, package cell) whose
// estimate is the bound of push_bound.h, a priority never below the parent's,
// so that the first goal state taken is the earliest; ties are taken depth-first. It finds the time only,
// never a path, and gives up after `options.arrival_cap` expansions.
#pragma once

#include <cstdint>

#include "planner/grid_index.h"
#include "planner/planner.h"
#include "planner/push_bound.h"
#include "planner/workspace.h"

enum class ArrivalEnd { Found, None, Capped };

struct Arrival {
  ArrivalEnd end = ArrivalEnd::None;
  int32_t time = 0;
};

// `work.grid` and `work.constraints` must already describe the call. States
// that cannot arrive by `limit` are never generated. No path may arrive before
// `at_least` (the arrival under fewer constraints, say): the states whose
// priority lies below it are then taken at its priority, depth-first, since
// none of them can hold an earlier arrival that would need to be found first.
Arrival earliest_arrival(Workspace& work, const PlannerOptions& options, PlannerStats& stats, const CallCells& call,
                         PushBounds& bounds, int64_t limit, int64_t at_least = 0);
