// Large-neighbourhood repair of a plan whose paths may collide: the robots
// without a path get one that weighs collisions instead of avoiding them, then
// small groups of colliding robots are planned again, a group's new paths kept
// only when they collide no more than the old ones, until nothing collides,
// the rounds are spent or the halt comes. Deterministic for its draws.
#pragma once

#include <cstdint>
#include <vector>

#include "fleet/fleet_problem.h"
#include "model/random.h"

struct RepairBudget {
  uint64_t expansions = 0;                 // per search
  uint64_t rounds = 0;                     // groups planned again at most
  uint64_t stale_rounds = 0;               // rounds in a row without fewer collisions before giving up
  uint64_t total_expansions = UINT64_MAX;  // over all its searches, after which the round in hand is its last
  Halt halt{};
};

struct RepairResult {
  bool solved = false;  // `paths` holds one collision-free path per robot
  uint64_t expansions = 0;
  uint64_t rounds = 0;
  std::vector<AgentId> colliding;  // when not solved: the robots whose paths still collide, ascending
};

// `paths` holds one path per robot, empty for a robot without one; on success
// every path is filled in and no two collide. `goals` marks the cells a robot
// without a package must not end on.
RepairResult repair_collisions(const FleetProblem& problem, const std::vector<uint8_t>& goals,
                               std::vector<IndexPath>& paths, const RepairBudget& budget, SplitMix64& random);
