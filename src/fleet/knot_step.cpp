#include "fleet/fleet_steps.h"
#include "fleet/knot_search.h"

namespace {

// Configurations asked of the joint search's one-step rule per group, groups
// at most (each a few robots larger), and the bytes its configurations may hold.
constexpr uint64_t KNOT_ITERATIONS = uint64_t{1} << 16;
constexpr uint64_t KNOT_ROUNDS = 16;
constexpr uint64_t KNOT_BYTES = uint64_t{1} << 30;
// Fixed-move sets tried from one configuration of a knot's search: enough
// for a few robots' every move, and a quick turn back from the dead ends the
// others' paths make.
constexpr uint64_t KNOT_FIXINGS = 64;
// Outside robots made to give way after each round without a plan.
constexpr size_t KNOT_GROWTH = 4;

}  // namespace

// A knot costs a search of its robots' joint moves, not a new order.
StepEnd knot_step(FleetState& state) {
  if (state.colliding.empty() || !bodies_start_on_free_cells(state.problem)) return StepEnd::Unplanned;
  const KnotBudget budget{.iterations = KNOT_ITERATIONS,
                          .rounds = KNOT_ROUNDS,
                          .grow_by = KNOT_GROWTH,
                          .fixings_per_configuration = KNOT_FIXINGS,
                          .timeless = true,
                          .expansions = FIRST_CAP,
                          .bytes = KNOT_BYTES,
                          .halt = state.halt};
  if (!state.joint) state.joint = joint_scratch(state.problem);
  const KnotResult untied = untie_knot(state.problem, state.goals, state.paths, state.colliding, budget, *state.joint);
  state.stats.expansions += untied.iterations + untied.expansions;
  if (untied.halted) {
    state.halted = true;
    return StepEnd::Halted;
  }
  if (!untied.solved) return StepEnd::Unplanned;
  keep_plan(state);
  return StepEnd::Planned;
}
