// Unties the knots a prioritized plan leaves: the robots whose paths collide
// are planned together as one group by the joint search, among the fixed
// paths of all the others; while the group finds no plan within its budget,
// it takes in the few outside robots whose paths stood most in its way, and
// their paths are planned again with it. The others' paths never change.
#pragma once

#include <cstdint>
#include <vector>

#include "fleet/fleet_problem.h"
#include "fleet/joint_search.h"

struct KnotBudget {
  uint64_t iterations = 0;  // per round, of the joint search
  uint64_t rounds = 0;      // groups tried at most, each larger than the last
  size_t grow_by = 4;       // outside robots taken in after a round without a plan
  uint64_t bytes = uint64_t{1} << 30;
  Halt halt{};
};

struct KnotResult {
  bool solved = false;  // every path is filled in and no two collide
  bool halted = false;
  uint64_t iterations = 0;
  size_t members = 0;  // robots in the last group
};

// `paths` holds one path per robot; the paths of the robots not in `knot`
// must be free of collisions with each other. Only the group's paths change,
// and only when it finds a plan.
KnotResult untie_knot(const FleetProblem& problem, std::vector<IndexPath>& paths, const std::vector<AgentId>& knot,
                      const KnotBudget& budget, JointScratch& scratch);
