// A search over configurations of a group of robots (each member's cell and
// its package's at one step) among the fixed paths of the robots outside it,
// for one from which every member's package stands on its goal and every
// member may stay for good. A configuration's successors come from the
// one-step rule of joint_step; a configuration met again gets, each time, one
// more member's move fixed (breadth-first over the members in priority order
// and their moves), so given budget enough every successor is tried: when the
// configurations of a whole fleet run out, no plan exists. Depth first, the
// successor the rule likes best first; not optimal. Deterministic: the same
// problem, group and budget give the same answer.
#pragma once

#include <cstdint>
#include <vector>

#include "fleet/joint_step.h"

struct JointBudget {
  uint64_t iterations = 0;             // configurations asked of the one-step rule at most
  uint64_t bytes = uint64_t{1} << 30;  // held by the search's configurations and fixed moves at most
  Halt halt{};
};

// Exhausted: every reachable configuration was expanded with every move; for
// a whole fleet (no robots outside the group) a proof that no plan exists.
// Capped: iterations or bytes spent.
enum class JointEnd { Found, Exhausted, Capped, Halted };

struct JointResult {
  JointEnd end = JointEnd::Capped;
  std::vector<IndexPath> paths;  // per member when Found, each ending where its robot stays
  uint64_t iterations = 0;
  uint64_t configurations = 0;
  std::vector<AgentId> blockers;  // outside robots whose paths turned members' moves away, most first
};

// Kept between the searches of one problem: the guide grows with the groups.
struct JointScratch {
  JointGuide guide;
  StepScratch step;
};

JointScratch joint_scratch(const FleetProblem& problem);

// Every member's robot and package must start on free map cells, and every
// package have a goal on one; the members start at time 0.
JointResult joint_search(const FleetProblem& problem, const JointGroup& group, const JointBudget& budget,
                         JointScratch& scratch);
