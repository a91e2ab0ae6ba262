#include <algorithm>

#include "fleet/collision_repair.h"
#include "fleet/fleet_steps.h"

namespace {

// The repair of colliding paths after an order: each search as long as a
// first search, and rounds enough for a few hundred robots left over.
constexpr uint64_t REPAIR_ROUNDS = 20000;
constexpr uint64_t REPAIR_STALE_ROUNDS = 300;
// Expansions over the whole repair: enough for its rounds on big fleets, yet
// a small fleet whose collisions will not go away leaves the time to new orders.
constexpr uint64_t REPAIR_LEAST_EXPANSIONS = uint64_t{1} << 22;
constexpr uint64_t REPAIR_EXPANSIONS_PER_ROBOT = uint64_t{1} << 17;

}  // namespace

// After the first order and then after every order whose number is a power
// of two: each gives the repair another start (some knots of a few robots
// come apart from one start but not from another), while a problem with no
// plan still tries many orders quickly.
bool repair_due(const FleetState& state) {
  const uint64_t attempts = state.stats.attempts;
  return (attempts & (attempts - 1)) == 0;
}

StepEnd repair_step(FleetState& state) {
  const RepairBudget budget{
      .expansions = FIRST_CAP,
      .rounds = REPAIR_ROUNDS,
      .stale_rounds = REPAIR_STALE_ROUNDS,
      .total_expansions = std::max(REPAIR_LEAST_EXPANSIONS, state.problem.jobs.size() * REPAIR_EXPANSIONS_PER_ROBOT),
      .halt = state.halt};
  const RepairResult repaired = repair_collisions(state.problem, state.goals, state.paths, budget, state.random);
  state.stats.expansions += repaired.expansions;
  if (repaired.solved) {
    keep_plan(state);
    return StepEnd::Planned;
  }
  state.colliding = repaired.colliding;
  return StepEnd::Unplanned;
}
