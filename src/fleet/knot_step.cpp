#include <algorithm>

#include "fleet/collision_repair.h"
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
// Untyings of a knot, each after a repair of what the last one left, at
// most; and in a row without fewer robots colliding before a new order.
constexpr int KNOT_PASSES = 32;
constexpr int KNOT_STALE_PASSES = 3;
// Fleets of at most this many robots untie a knot once: a new order costs
// them little, and the complete search keeps a share of their run.
constexpr size_t ONE_PASS_MOST = 32;
// The repair between two untyings: as the first repair's rounds, but its
// expansions sized by the robots still colliding, not by the fleet.
constexpr uint64_t PASS_REPAIR_ROUNDS = 20000;
constexpr uint64_t PASS_REPAIR_STALE_ROUNDS = 300;
constexpr uint64_t PASS_REPAIR_LEAST_EXPANSIONS = uint64_t{1} << 18;
constexpr uint64_t PASS_REPAIR_EXPANSIONS_PER_ROBOT = uint64_t{1} << 17;

}  // namespace

// A knot costs a search of its robots' joint moves, not a new order. A part
// that holds out is left colliding while the others are untied; the repair
// then mends round what was untied, which moves the robots about the part
// that held out, and the untying goes on from there, while the robots left
// colliding grow fewer.
StepEnd knot_step(FleetState& state) {
  if (state.colliding.empty() || !bodies_start_on_free_cells(state.problem)) return StepEnd::Unplanned;
  const bool passes = state.problem.jobs.size() > ONE_PASS_MOST;
  const KnotBudget budget{.iterations = KNOT_ITERATIONS,
                          .rounds = KNOT_ROUNDS,
                          .grow_by = KNOT_GROWTH,
                          .fixings_per_configuration = KNOT_FIXINGS,
                          .timeless = true,
                          .expansions = FIRST_CAP,
                          .bytes = KNOT_BYTES,
                          .keep_progress = passes,
                          .halt = state.halt};
  if (!state.joint) state.joint = joint_scratch(state.problem);
  size_t fewest = state.colliding.size();
  for (int pass = 0, stale = 0; pass < KNOT_PASSES && stale < KNOT_STALE_PASSES; ++pass) {
    const KnotResult untied =
        untie_knot(state.problem, state.goals, state.paths, state.colliding, budget, *state.joint);
    state.stats.expansions += untied.iterations + untied.expansions;
    if (untied.halted) {
      state.halted = true;
      return StepEnd::Halted;
    }
    if (untied.solved) {
      keep_plan(state);
      return StepEnd::Planned;
    }
    if (!passes || untied.untied == 0) break;
    const RepairBudget repair{
        .expansions = FIRST_CAP,
        .rounds = PASS_REPAIR_ROUNDS,
        .stale_rounds = PASS_REPAIR_STALE_ROUNDS,
        .total_expansions =
            std::max(PASS_REPAIR_LEAST_EXPANSIONS, state.colliding.size() * PASS_REPAIR_EXPANSIONS_PER_ROBOT),
        .halt = state.halt};
    const RepairResult repaired = repair_collisions(state.problem, state.goals, state.paths, repair, state.random);
    state.stats.expansions += repaired.expansions;
    if (repaired.solved) {
      keep_plan(state);
      return StepEnd::Planned;
    }
    if (state.halt.due()) {
      state.halted = true;
      return StepEnd::Halted;
    }
    state.colliding = repaired.colliding;
    if (state.colliding.size() < fewest) {
      fewest = state.colliding.size();
      stale = 0;
    } else {
      ++stale;
    }
  }
  return StepEnd::Unplanned;
}
