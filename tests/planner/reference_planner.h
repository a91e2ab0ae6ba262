// A plain planner for one robot, written straight from the rules and kept
// slow on purpose: hash maps for best costs and parents, a binary heap of
// (priority, sequence, state) entries, ordered sets for the constraints, and
// a breadth-first search (priority = time) for a robot without a package. The
// differential tests hold the fast planner to its answers.
#pragma once

#include <optional>
#include <span>

#include "model/cell.h"
#include "planner/types.h"

std::optional<Path> reference_solve(const CellMap& map, Cell start, std::optional<Cell> package, Cell goal,
                                    std::span<const Constraint> constraints);
