#include "coordinator/coordinator.h"
#include "fleet/fleet_steps.h"

namespace {

// Fleets of at most this many robots go to the conflict-based search (with its default budget).
constexpr size_t SMALL_FLEET = 32;

}  // namespace

// A small fleet that needs its robots to take turns more finely than whole
// paths allow is what the conflict-based search is good at. It plans only
// bodies that start on free cells, the only ones the library passes on.
StepEnd small_fleet_fallback(FleetState& state) {
  if (state.tasks.size() > SMALL_FLEET || !bodies_start_on_free_cells(state.problem)) return StepEnd::Unplanned;
  CoordinatorStats exact_stats;
  auto exact =
      cbs_search(state.tasks, state.map,
                 CoordinatorOptions{.deadline = state.options.deadline, .stop = state.options.stop}, &exact_stats);
  state.stats.expansions += exact_stats.planner.push_expansions + exact_stats.planner.idle_expansions;
  if (!exact) return StepEnd::Unplanned;
  state.plan = std::move(exact);
  return StepEnd::Planned;
}
