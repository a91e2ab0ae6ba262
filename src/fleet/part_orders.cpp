#include "fleet/part_orders.h"

#include <algorithm>
#include <unordered_set>

#include "fleet/shuffle.h"
#include "fleet/timed_search.h"

namespace {

// Outside robots that join after one robot of the few finds no path: the
// one most in its way, so that no robot's path changes that need not.
constexpr size_t JOINING = 1;
// Shuffles in a row looking for an order not tried yet; a few robots have few orders.
constexpr int MOST_SHUFFLES = 16;

struct Orders {
  const FleetProblem& problem;
  const std::vector<uint8_t>& goals;
  Reservations& around;
  const OrderBudget& budget;
  TimedScratch& scratch;
  OrderResult& result;
  // Per grid cell: how many of the robots not planned yet in this order stand there at the start.
  std::vector<uint8_t> waiting = std::vector<uint8_t>(static_cast<size_t>(grid_size(problem.grid)), 0);

  void mark_waiting(AgentId robot, int change) {
    const RobotJob& job = problem.jobs[static_cast<size_t>(robot)];
    for (const int32_t cell : {job.start, job.package})
      if (cell != FLEET_NO_CELL)
        waiting[static_cast<size_t>(cell)] = static_cast<uint8_t>(waiting[static_cast<size_t>(cell)] + change);
  }

  // The robot's path among the paths held, first keeping off the start cells
  // of those still to come (which would else be shut in), then without.
  TimedResult plan(AgentId robot) {
    SearchLimits limits{.expansions = budget.expansions, .halt = budget.halt, .avoid = &waiting, .keep_clear = &goals};
    TimedResult found = timed_search(problem.grid, problem.jobs[static_cast<size_t>(robot)], around, limits, scratch);
    result.expansions += found.expansions;
    if (found.end == SearchEnd::Exhausted || found.end == SearchEnd::Capped) {
      limits.avoid = nullptr;
      found = timed_search(problem.grid, problem.jobs[static_cast<size_t>(robot)], around, limits, scratch);
      result.expansions += found.expansions;
    }
    return found;
  }

  // Plans `order` in turn; the index of the first robot without a path, or
  // order.size() with `found` holding every path. Holds nothing afterwards.
  size_t try_order(const std::vector<AgentId>& order, std::vector<IndexPath>& found, std::vector<AgentId>& in_way) {
    found.assign(order.size(), {});
    for (const AgentId robot : order) mark_waiting(robot, +1);
    size_t planned = 0;
    for (; planned < order.size(); ++planned) {
      mark_waiting(order[planned], -1);
      TimedResult path = plan(order[planned]);
      if (path.end != SearchEnd::Found) {
        if (path.end == SearchEnd::Halted) result.halted = true;
        in_way = worst_blockers(scratch, 4);
        break;
      }
      reserve_path(around, order[planned], path.path);
      found[planned] = std::move(path.path);
    }
    for (size_t k = planned + 1; k < order.size(); ++k) mark_waiting(order[k], -1);
    for (size_t k = 0; k < planned; ++k) release_path(around, found[k]);
    return planned;
  }
};

uint64_t order_hash(const std::vector<AgentId>& order) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (const AgentId robot : order) hash = (hash ^ static_cast<uint32_t>(robot)) * 0x100000001B3ull;
  return hash;
}

}  // namespace

OrderResult plan_in_orders(const FleetProblem& problem, const std::vector<uint8_t>& goals, Reservations& around,
                           const std::vector<IndexPath>& paths, const std::vector<AgentId>& few,
                           const OrderBudget& budget, TimedScratch& scratch) {
  OrderResult result;
  Orders orders{problem, goals, around, budget, scratch, result};
  // Robots with packages first, each kind in ascending order.
  std::vector<AgentId> order;
  for (const bool pushers : {true, false})
    for (const AgentId robot : few)
      if ((problem.jobs[static_cast<size_t>(robot)].package != FLEET_NO_CELL) == pushers) order.push_back(robot);
  std::vector<AgentId> joined;
  std::unordered_set<uint64_t> tried{order_hash(order)};
  SplitMix64 random{0x0DE5u + few.size()};
  std::vector<IndexPath> found;
  std::vector<AgentId> in_way;
  while (result.orders < budget.orders && result.expansions < budget.total_expansions && !result.halted) {
    ++result.orders;
    const size_t planned = orders.try_order(order, found, in_way);
    if (result.halted) break;
    if (planned == order.size()) {
      result.solved = true;
      break;
    }
    const AgentId failed = order[planned];
    size_t taken = 0;
    for (const AgentId other : in_way) {
      if (taken == JOINING || order.size() >= budget.most_robots) break;
      if (std::find(order.begin(), order.end(), other) != order.end()) continue;
      release_path(around, paths[static_cast<size_t>(other)]);
      joined.push_back(other);
      order.push_back(other);
      ++taken;
    }
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(planned));
    order.insert(order.begin(), failed);
    // Bumping goes round in circles where robots stand in each other's way: an order tried before is shuffled.
    for (int shuffles = 0; !tried.insert(order_hash(order)).second && shuffles < MOST_SHUFFLES; ++shuffles)
      shuffle(order, random);
  }
  for (const AgentId other : joined) reserve_path(around, other, paths[static_cast<size_t>(other)]);
  if (!result.solved) return result;
  std::vector<size_t> by_robot(order.size());
  for (size_t k = 0; k < order.size(); ++k) by_robot[k] = k;
  std::sort(by_robot.begin(), by_robot.end(), [&](size_t a, size_t b) { return order[a] < order[b]; });
  for (const size_t k : by_robot) {
    result.robots.push_back(order[k]);
    result.paths.push_back(std::move(found[k]));
  }
  return result;
}
