// A few robots planned again one after another among the fixed paths of the
// others, in one order after another: a robot that finds no path goes first
// in the next order, and the outside robots most in its way join the few
// (their paths given up until the few have new ones). Many knots are a matter
// of order (a pusher that must pass through a lane before another's package
// fills it), which a handful of orders settles where a joint search over
// every step's moves is lured into the wrong one. Deterministic.
#pragma once

#include <cstdint>
#include <vector>

#include "fleet/fleet_problem.h"
#include "fleet/reservations.h"

struct OrderBudget {
  uint64_t orders = 0;      // orders tried at most
  uint64_t expansions = 0;  // per search of one robot
  // Over every search, after which the order in hand is the last.
  uint64_t total_expansions = UINT64_MAX;
  size_t most_robots = 0;  // the few grow to at most this many with the outside robots that join
  Halt halt{};
};

struct OrderResult {
  bool solved = false;  // `robots` and `paths` hold the new paths, collision-free with all others
  bool halted = false;
  uint64_t orders = 0;
  uint64_t expansions = 0;
  std::vector<AgentId> robots;   // the few and the outside robots that joined them, ascending
  std::vector<IndexPath> paths;  // per entry of `robots`, when solved
};

// `around` holds the paths of every robot outside `few` (those with a path),
// collision-free with each other, and is as it was on return; `paths` holds
// every robot's path, read for those that join. `goals` marks the cells a
// robot must not end on but its own (the goals of the robots with packages).
OrderResult plan_in_orders(const FleetProblem& problem, const std::vector<uint8_t>& goals, Reservations& around,
                           const std::vector<IndexPath>& paths, const std::vector<AgentId>& few,
                           const OrderBudget& budget, TimedScratch& scratch);
