// A search over configurations of a group of robots (each member's cell and
// its package's at one step) among the fixed paths of the robots outside it,
// for one from which every member's package stands on its goal and every
// member may stay for good (but those that only make way, which may stand
// anywhere). A configuration's successors come from the one-step rule of
// joint_step; each time a configuration is taken up again, one more set of
// fixed moves is tried from it (breadth-first over the members in priority
// order and their moves), so given budget enough every successor is tried:
// when the configurations of a whole fleet run out, no plan exists. Best
// first by the summed estimates of the members that must finish, a
// configuration's alternatives weighing a step more each; not optimal.
// Deterministic: the same problem, group and budget give the same answer.
#pragma once

#include <cstdint>
#include <vector>

#include "fleet/joint_step.h"

struct JointBudget {
  uint64_t iterations = 0;             // configurations asked of the one-step rule at most
  uint64_t bytes = uint64_t{1} << 30;  // held by the search's configurations and fixed moves at most
  // Fixed-move sets tried from one configuration at most, 0 for no limit. A
  // limit gives up completeness for a quicker turn back from configurations
  // the one-step rule cannot leave: the search then never runs out, it is capped.
  uint64_t fixings_per_configuration = 0;
  // Configurations told apart by their cells alone, not by their step: the
  // search then turns back as soon as it comes round to cells it has seen,
  // instead of waiting through every step of the outside robots' paths, and
  // gives up completeness for it (it is capped, never runs out).
  bool timeless = false;
  Halt halt{};
};

// Exhausted: every reachable configuration was expanded with every move; for
// a whole fleet (no robots outside the group) a proof that no plan exists.
// Capped: iterations or bytes spent.
enum class JointEnd { Found, Exhausted, Capped, Halted };

struct JointResult {
  JointEnd end = JointEnd::Capped;
  // Per member when Found, each ending where its robot stays; those that
  // only make way all as long as the search's steps.
  std::vector<IndexPath> paths;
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
