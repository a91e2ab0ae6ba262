#include "fleet/fleet_steps.h"
#include "optimal/optimal.h"

namespace {

// The same fleets as the first conflict-based search's.
constexpr size_t SMALL_FLEET = 32;
// Bounded suboptimal: the search need not prove a plan cheapest, only find one,
// and a loose bound finds one with far fewer constraint sets.
constexpr double SUBOPTIMALITY = 2.0;

}  // namespace

// The fixed conflict-based search and the orders can both miss a plan that
// needs robots to step aside more than once; this search cannot, given time,
// since a robot that has reached its goal can still be made to move again.
StepEnd complete_search(FleetState& state) {
  if (state.tasks.size() > SMALL_FLEET || !bodies_start_on_free_cells(state.problem)) return StepEnd::Unplanned;
  OptimalOptions options;
  options.suboptimality = SUBOPTIMALITY;
  options.expansion_budget = state.complete_budget;
  // Whether joint moves can do the tasks at all does not change: asked once.
  options.joint_proof = state.complete_budget == COMPLETE_FIRST_BUDGET;
  options.deadline = state.options.deadline;
  options.stop = state.options.stop;
  state.complete_budget = state.complete_budget > UINT64_MAX / 2 ? UINT64_MAX : state.complete_budget * 2;
  OptimalAnswer answer = optimal_search(state.tasks, state.map, options);
  state.stats.expansions += answer.stats.expansions;
  switch (answer.outcome) {
    case OptimalOutcome::Plan: state.plan = std::move(answer.paths); return StepEnd::Planned;
    case OptimalOutcome::Impossible: state.impossible = answer.reason; return StepEnd::Impossible;
    case OptimalOutcome::TimeLimit:
    case OptimalOutcome::Stopped: state.halted = true; return StepEnd::Halted;
    case OptimalOutcome::BudgetSpent: break;
  }
  return StepEnd::Unplanned;
}
