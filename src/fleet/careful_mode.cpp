#include <algorithm>

#include "fleet/fleet_steps.h"

namespace {

// Each pusher's route: with exact distances and the map to itself, the
// search walks straight down it.
void find_routes(FleetState& state) {
  const FleetProblem& problem = state.problem;
  const int32_t cells = grid_size(problem.grid);
  CarefulRoutes& careful = state.careful;
  careful.routes.assign(problem.jobs.size(), {});
  careful.route_use.assign(static_cast<size_t>(cells), 0);
  const Reservations none = empty_reservations(cells);
  for (size_t robot = 0; robot < problem.jobs.size(); ++robot) {
    const RobotJob& job = problem.jobs[robot];
    if (job.package == FLEET_NO_CELL || !job.states) continue;
    const SearchLimits limits{.expansions = FIRST_CAP, .halt = state.halt};
    const TimedResult found = timed_search(problem.grid, job, none, limits, state.scratch);
    state.stats.expansions += found.expansions;
    if (found.end != SearchEnd::Found) continue;
    std::vector<int32_t>& route = careful.routes[robot];
    for (const IndexStep& step : found.path) {
      route.push_back(step.robot);
      route.push_back(step.package);
    }
    std::sort(route.begin(), route.end());
    route.erase(std::unique(route.begin(), route.end()), route.end());
    for (const int32_t cell : route) ++careful.route_use[static_cast<size_t>(cell)];
  }
  careful.keep_off = state.goals;
  for (size_t cell = 0; cell < careful.keep_off.size(); ++cell)
    if (careful.route_use[cell]) careful.keep_off[cell] = 1;
}

// The routes other than the robot's own through its goal: a package there shuts them.
int32_t routes_shut_by(const FleetState& state, AgentId robot) {
  const RobotJob& job = state.problem.jobs[static_cast<size_t>(robot)];
  if (job.package == FLEET_NO_CELL) return 0;
  const auto& route = state.careful.routes[static_cast<size_t>(robot)];
  const bool own = std::binary_search(route.begin(), route.end(), job.goal);
  return state.careful.route_use[static_cast<size_t>(job.goal)] - (own ? 1 : 0);
}

}  // namespace

// A robot that ends on another's route may shut it out (a pusher parked in
// the only passage to another's goal), so the careful searches first keep
// the ends of their paths off the routes of the others, and a robot still
// without a path is planned together with the one most in its way.
bool take_care(FleetState& state) {
  add_state_distances(state.problem, state.halt);
  if (state.problem.states.empty()) return false;
  find_routes(state);
  const FleetProblem& problem = state.problem;
  std::stable_sort(state.order.begin(), state.order.end(), [&](AgentId a, AgentId b) {
    const bool pushes_a = problem.jobs[static_cast<size_t>(a)].package != FLEET_NO_CELL;
    const bool pushes_b = problem.jobs[static_cast<size_t>(b)].package != FLEET_NO_CELL;
    if (pushes_a != pushes_b) return pushes_a;
    return routes_shut_by(state, a) < routes_shut_by(state, b);
  });
  return true;
}
