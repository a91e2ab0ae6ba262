// Unties the knots a prioritized plan leaves. The robots whose paths collide
// split into parts (those whose paths meet or come near), each untied in
// turn among the fixed paths of the others and the parts untied before it:
// first by planning its robots one after another in a few orders
// (part_orders.h), then, when no order works, as one group by the joint
// search. Outside robots whose paths stand most in the group's way give way:
// their paths are dropped while the group plans, and then they are planned
// again among all the others' paths, in whichever order works; where that
// fails, the group is searched again with them moving in it, only making
// way, each then going on alone from where the search leaves it
// (going_on.h). A robot that finds no path round the group joins it. The
// paths of every other robot never change.
#pragma once

#include <cstdint>
#include <vector>

#include "fleet/fleet_problem.h"
#include "fleet/joint_search.h"

struct KnotBudget {
  uint64_t iterations = 0;  // per round, of the joint search
  uint64_t rounds = 0;      // rounds at most, each with more robots giving way or in the group
  size_t grow_by = 4;       // outside robots made to give way after a round in which the group found no plan
  uint64_t fixings_per_configuration = 0;  // of the joint search, 0 for no limit
  bool timeless = false;                   // of the joint search
  uint64_t expansions = 0;                 // per search of a robot that gave way
  uint64_t bytes = uint64_t{1} << 30;
  // A part that holds out leaves the others to be untied all the same, and
  // their new paths are kept: the knot is then smaller for the next try.
  bool keep_progress = false;
  Halt halt{};
};

struct KnotResult {
  bool solved = false;  // every path is filled in and no two collide
  bool halted = false;
  uint64_t iterations = 0;  // of the joint searches
  uint64_t expansions = 0;  // of the searches of robots that gave way
  size_t members = 0;       // robots in the last group
  size_t gave_way = 0;      // robots planned again after it in the last round
  size_t parts = 0;         // the knot's parts
  size_t untied = 0;        // the parts untied, kept in `paths` when not solved only with keep_progress
  std::vector<AgentId> held_out;  // with keep_progress: the robots of the parts that held out, ascending
};

// `paths` holds one path per robot; the paths of the robots not in `knot`
// must be free of collisions with each other. `goals` marks the cells a
// robot giving way must not end on (the goals of the robots with packages).
// The paths change only when every robot has a path and none collide, or,
// with `keep_progress`, when some part was untied: its robots' new paths
// (and those of the robots that gave way to it) are then kept, and the
// robots of the parts that held out keep the paths they had.
KnotResult untie_knot(const FleetProblem& problem, const std::vector<uint8_t>& goals, std::vector<IndexPath>& paths,
                      const std::vector<AgentId>& knot, const KnotBudget& budget, JointScratch& scratch);
