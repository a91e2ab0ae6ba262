// Whether a robot alone on the map can push its package onto the goal, and
// with how few pushes, for the static map (no other robots). Whether it can
// is the planner's own answer (can_push_alone), so the tool places only
// packages the planner can move. How few pushes is a search of the tool's
// over (package cell, side of the package the robot stands on), where the
// robot may walk from one side to another exactly when the two sides are
// joined without passing the package's cell, which the map's biconnected
// blocks tell at once.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/cell.h"
#include "planner/planner.h"

struct PushRoutes {
  CellMap map;
  // For each free cell and direction (row - 1, row + 1, column - 1, column + 1)
  // the block of the edge to that neighbour, or -1 when the neighbour is not free.
  std::vector<int32_t> edge_block;
  Planner planner;  // keeps the map's index and the goals' tables between questions
};

PushRoutes prepare_push_routes(const CellMap& map);

// start, package and goal are free cells; start differs from package.
bool has_push_route(PushRoutes& routes, Cell start, Cell package, Cell goal);

// The fewest pushes (moves of the package; the robot's walking is not
// counted) that bring the package onto the goal, or none when that takes more
// than `most` pushes or cannot be done. Same cells as has_push_route.
std::optional<uint32_t> push_distance(const PushRoutes& routes, Cell start, Cell package, Cell goal,
                                      uint32_t most = UINT32_MAX);
