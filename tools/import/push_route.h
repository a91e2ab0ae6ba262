// Whether a robot alone on the map can push its package onto the goal: the
// planner's own answer for the static map (no other robots, no constraints),
// so the import tool places only packages the planner can move.
#pragma once

#include "model/cell.h"
#include "planner/planner.h"

struct PushRoutes {
  CellMap map;
  Planner planner;  // keeps the map's index and the goals' tables between questions
};

PushRoutes prepare_push_routes(const CellMap& map);

// start, package and goal are free cells; start differs from package.
bool has_push_route(PushRoutes& routes, Cell start, Cell package, Cell goal);
