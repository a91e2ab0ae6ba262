/*
 * Packs start, package and goal into one Task and lets can_push_alone answer.
 */
#include "import/push_route.h"

PushRoutes prepare_push_routes(const CellMap& map) { return PushRoutes{map, Planner{}}; }

bool has_push_route(PushRoutes& routes, Cell start, Cell package, Cell goal) {
  return can_push_alone(routes.planner, routes.map, Task{start, package, goal});
}
