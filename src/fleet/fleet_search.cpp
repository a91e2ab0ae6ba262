#include "fleet/fleet.h"
#include "fleet/fleet_state.h"
#include "fleet/fleet_steps.h"

namespace {

// One order after another until a step plans every robot, proves there is
// no plan or meets the halt, or the attempts are spent.
void search_orders(FleetState& state) {
  while (state.stats.attempts < state.options.attempts) {
    if (state.halt.due()) {
      state.halted = true;
      return;
    }
    const bool first = state.stats.attempts == 0;
    ++state.stats.attempts;
    if (prioritized_attempt(state) != StepEnd::Unplanned) return;
    if (first && small_fleet_fallback(state) == StepEnd::Planned) return;
    if (repair_due(state)) {
      if (repair_step(state) == StepEnd::Planned) return;
      if (knot_step(state) != StepEnd::Unplanned) return;
      if (complete_search(state) != StepEnd::Unplanned) return;
    }
    if (first && take_care(state)) continue;
    next_order(state);
  }
}

}  // namespace

FleetAnswer fleet_search(const TaskList& tasks, const CellMap& map, const FleetOptions& options) {
  if (tasks.empty()) {
    FleetAnswer answer;
    answer.outcome = FleetOutcome::Plan;
    answer.paths = std::vector<Path>{};
    return answer;
  }
  FleetState state = start_fleet_state(tasks, map, options);
  if (!state.problem.impossible && !state.problem.halted) search_orders(state);
  return answer_of(state);
}
