#include <algorithm>

#include "fleet/fleet_steps.h"
#include "fleet/shuffle.h"

namespace {

// A search that fails at the front of the order while capped gets twice as many expansions, up to this many.
constexpr uint64_t LONGEST_CAP = uint64_t{1} << 24;
// Orders are shuffled after this many bumps in a row, so that bumping cannot cycle for ever.
constexpr uint64_t BUMPS_BEFORE_SHUFFLE = 64;

// Robots with packages stay ahead of those without in a shuffled order.
void shuffle_order(FleetState& state) {
  std::vector<AgentId> pushers, movers;
  for (const AgentId robot : state.order)
    (state.problem.jobs[static_cast<size_t>(robot)].package != FLEET_NO_CELL ? pushers : movers).push_back(robot);
  shuffle(pushers, state.random);
  shuffle(movers, state.random);
  state.order = pushers;
  state.order.insert(state.order.end(), movers.begin(), movers.end());
}

}  // namespace

void next_order(FleetState& state) {
  const AttemptFailure& failure = *state.failure;
  const AgentId failed = failure.robot;
  std::vector<AgentId>& order = state.order;
  if (order.front() == failed && failure.end == SearchEnd::Capped) state.cap = std::min(state.cap * 2, LONGEST_CAP);
  // One of the robots that failed last failing again means bumping goes round in a circle.
  if (++state.bumps % BUMPS_BEFORE_SHUFFLE == 0 ||
      std::find(state.recent.begin(), state.recent.end(), failed) != state.recent.end())
    shuffle_order(state);
  // The robots the repair could not pull apart go first, the one that failed first ahead of them.
  std::vector<AgentId> front = state.colliding;
  front.erase(std::remove(front.begin(), front.end(), failed), front.end());
  front.insert(front.begin(), failed);
  for (const AgentId robot : front) order.erase(std::find(order.begin(), order.end(), robot));
  order.insert(order.begin(), front.begin(), front.end());
  state.recent[state.bumps % state.recent.size()] = failed;
}
