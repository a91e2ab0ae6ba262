// The single-robot planner: solve_single plans one robot alone under a list of
// space-time constraints, with a push search (A* over time, robot cell and
// package cell) for a robot with a package and an idle search (breadth-first,
// waiting first) for one without. It returns no path when none exists; a
// returned path is never empty and its step t is the robot's state at time t.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/cell.h"
#include "planner/solve_buffers.h"
#include "planner/types.h"

std::optional<Path> solve_single(const CellMap& map, Cell start, std::optional<Cell> package, Cell goal,
                                 std::span<const Constraint> constraints, SolveBuffers& buffers);
