// The push search: A* over (time, robot cell, package cell) with the Manhattan
// estimate robot-to-package plus package-to-goal, ties broken by insertion
// order, successors in the order wait, up, down, left, right. Returns the
// path of the first state taken from the open list whose package stands on
// the goal, or nothing. States whose bound says they cannot arrive by `limit`
// are never generated; with the horizon 6 * height * width, or any time at or
// after the answer's arrival, as the limit the answer is the same.
#pragma once

#include <cstdint>
#include <optional>

#include "planner/grid_index.h"
#include "planner/planner.h"
#include "planner/push_bound.h"
#include "planner/types.h"
#include "planner/workspace.h"

// `work.grid` and `work.constraints` must already describe the call; the
// package does not start on the goal.
std::optional<Path> push_search(Workspace& work, const PlannerOptions& options, PlannerStats& stats,
                                const CallCells& call, Cell goal, PushBounds& bounds, int64_t limit);
