// The earliest time at which the package can stand on the goal under a call's
// constraints, found without a path: the (robot cell, package cell) pairs the
// moves can reach are swept one time step at a time as rows of bits, one row
// per package cell with a bit per robot cell, so one word operation moves up
// to 64 robot cells at once. Once no constraint lies ahead the exact pair
// distances give the rest. It needs the goal's pair table, and gives up when
// the sweep would cost more than `cap` row words.
#pragma once

#include <cstdint>

#include "planner/grid_index.h"
#include "planner/push_bound.h"
#include "planner/solve_buffers.h"

enum class ReachEnd { Found, None, GaveUp };

struct Reach {
  ReachEnd end = ReachEnd::None;
  int32_t time = 0;  // Found: the earliest arrival, at most `horizon`
};

// `bounds.pairs` is present; the package's start cell is free and not the goal.
Reach layered_reach(SolveBuffers& buffers, const CallCells& call, const PushBounds& bounds, int64_t horizon,
                    uint64_t cap);
