// The earliest time at which the package can stand on the goal under a call's
// constraints, by an A* search over (time, robot cell, package cell) whose
// estimate is the bound of push_bound.h (consistent, so the first goal state
// taken is the earliest); ties are taken depth-first. It finds the time only,
// never a path, and gives up after `cap` expansions.
#pragma once

#include <cstdint>

#include "planner/grid_index.h"
#include "planner/push_bound.h"
#include "planner/solve_buffers.h"

enum class ArrivalEnd { Found, None, Capped };

struct Arrival {
  ArrivalEnd end = ArrivalEnd::None;
  int32_t time = 0;
};

// States that cannot arrive by `limit` are never generated.
Arrival earliest_arrival(SolveBuffers& buffers, const CallCells& call, const PushBounds& bounds, int64_t limit,
                         uint64_t cap);
