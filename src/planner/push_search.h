// The push search: A* over (time, robot cell, package cell) with the Manhattan
// estimate robot-to-package plus package-to-goal, ties broken by insertion
// order, successors in the order wait, up, down, left, right, and a horizon of
// 6 * height * width time steps. Returns the path of the first state taken
// from the open list whose package stands on the goal, or nothing.
#pragma once

#include <optional>

#include "planner/grid_index.h"
#include "planner/solve_buffers.h"
#include "planner/types.h"

// `buffers.grid` and `buffers.constraints` must already describe the call.
std::optional<Path> push_search(SolveBuffers& buffers, const CallCells& call, Cell goal);
