#include "fleet/knot_search.h"

#include <algorithm>

KnotResult untie_knot(const FleetProblem& problem, std::vector<IndexPath>& paths, const std::vector<AgentId>& knot,
                      const KnotBudget& budget, JointScratch& scratch) {
  KnotResult result;
  JointGroup group{.members = knot, .around = nullptr};
  std::sort(group.members.begin(), group.members.end());
  std::vector<uint8_t> member(problem.jobs.size(), 0);
  for (const AgentId robot : group.members) member[static_cast<size_t>(robot)] = 1;
  Reservations around = empty_reservations(grid_size(problem.grid));
  for (size_t robot = 0; robot < problem.jobs.size(); ++robot)
    if (!member[robot] && !paths[robot].empty()) reserve_path(around, static_cast<AgentId>(robot), paths[robot]);
  group.around = &around;
  for (uint64_t round = 0; round < budget.rounds && !group.members.empty(); ++round) {
    const JointResult joint =
        joint_search(problem, group, JointBudget{.iterations = budget.iterations, .bytes = budget.bytes, .halt = budget.halt},
                     scratch);
    result.iterations += joint.iterations;
    result.members = group.members.size();
    if (joint.end == JointEnd::Halted) {
      result.halted = true;
      return result;
    }
    if (joint.end == JointEnd::Found) {
      for (size_t k = 0; k < group.members.size(); ++k) paths[static_cast<size_t>(group.members[k])] = joint.paths[k];
      result.solved = true;
      return result;
    }
    size_t taken = 0;
    for (const AgentId robot : joint.blockers) {
      if (taken == budget.grow_by) break;
      if (member[static_cast<size_t>(robot)]) continue;
      member[static_cast<size_t>(robot)] = 1;
      release_path(around, paths[static_cast<size_t>(robot)]);
      group.members.push_back(robot);
      ++taken;
    }
    if (taken == 0) break;
  }
  return result;
}
