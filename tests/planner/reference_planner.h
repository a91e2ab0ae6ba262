// A plain planner for one robot, slow and without shortcuts on purpose: a
// best-first search over (time, robot cell, package cell) states by time plus
// the Manhattan distances to the package and on to the goal, ties in insertion
// order, on hash maps, a binary heap and ordered sets of constraints; a robot
// without a package gets a breadth-first search. The differential tests hold
// the fast planner to its answers.
#pragma once

#include <optional>
#include <span>

#include "model/cell.h"
#include "planner/types.h"

std::optional<Path> reference_solve(const CellMap& map, Cell start, std::optional<Cell> package, Cell goal,
                                    std::span<const Constraint> constraints);
