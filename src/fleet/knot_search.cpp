#include "fleet/knot_search.h"

#include <algorithm>

namespace {

enum class Role : uint8_t { Fixed, Member, GivesWay };

// The robots that give way, planned again one by one among all paths held:
// those with packages first, each in ascending order. Their new paths when
// all find one; else none are kept and `failed` names those that found none.
bool plan_giving_way(const FleetProblem& problem, const std::vector<uint8_t>& goals, Reservations& around,
                     const std::vector<AgentId>& giving_way, const KnotBudget& budget, TimedScratch& timed,
                     std::vector<IndexPath>& found, std::vector<AgentId>& failed, KnotResult& result) {
  std::vector<AgentId> order;
  for (const bool pushers : {true, false})
    for (const AgentId robot : giving_way)
      if ((problem.jobs[static_cast<size_t>(robot)].package != FLEET_NO_CELL) == pushers) order.push_back(robot);
  found.assign(order.size(), {});
  std::vector<size_t> held;
  for (size_t k = 0; k < order.size(); ++k) {
    const SearchLimits limits{.expansions = budget.expansions, .halt = budget.halt, .keep_clear = &goals};
    TimedResult path = timed_search(problem.grid, problem.jobs[static_cast<size_t>(order[k])], around, limits, timed);
    result.expansions += path.expansions;
    if (path.end != SearchEnd::Found) {
      failed.push_back(order[k]);
      continue;
    }
    reserve_path(around, order[k], path.path);
    held.push_back(k);
    found[k] = std::move(path.path);
  }
  for (const size_t k : held) release_path(around, found[k]);
  if (!failed.empty()) return false;
  std::vector<IndexPath> by_robot;
  for (const AgentId robot : giving_way)
    by_robot.push_back(std::move(found[static_cast<size_t>(std::find(order.begin(), order.end(), robot) - order.begin())]));
  found = std::move(by_robot);
  return true;
}

}  // namespace

KnotResult untie_knot(const FleetProblem& problem, const std::vector<uint8_t>& goals, std::vector<IndexPath>& paths,
                      const std::vector<AgentId>& knot, const KnotBudget& budget, JointScratch& scratch) {
  KnotResult result;
  JointGroup group{.members = knot, .around = nullptr};
  std::sort(group.members.begin(), group.members.end());
  std::vector<AgentId> giving_way;
  std::vector<Role> role(problem.jobs.size(), Role::Fixed);
  for (const AgentId robot : group.members) role[static_cast<size_t>(robot)] = Role::Member;
  Reservations around = empty_reservations(grid_size(problem.grid));
  for (size_t robot = 0; robot < problem.jobs.size(); ++robot)
    if (role[robot] == Role::Fixed && !paths[robot].empty())
      reserve_path(around, static_cast<AgentId>(robot), paths[robot]);
  group.around = &around;
  TimedScratch timed;
  for (uint64_t round = 0; round < budget.rounds && !group.members.empty(); ++round) {
    const JointResult joint = joint_search(problem, group,
                                           JointBudget{.iterations = budget.iterations,
                                                       .bytes = budget.bytes,
                                                       .fixings_per_configuration = budget.fixings_per_configuration,
                                                       .timeless = budget.timeless,
                                                       .halt = budget.halt},
                                           scratch);
    result.iterations += joint.iterations;
    result.members = group.members.size();
    result.gave_way = giving_way.size();
    if (joint.end == JointEnd::Halted) {
      result.halted = true;
      return result;
    }
    if (joint.end == JointEnd::Found) {
      for (size_t k = 0; k < group.members.size(); ++k) reserve_path(around, group.members[k], joint.paths[k]);
      std::vector<IndexPath> found;
      std::vector<AgentId> failed;
      const bool all = plan_giving_way(problem, goals, around, giving_way, budget, timed, found, failed, result);
      if (budget.halt.due()) {
        result.halted = true;
        return result;
      }
      if (all) {
        for (size_t k = 0; k < group.members.size(); ++k) paths[static_cast<size_t>(group.members[k])] = joint.paths[k];
        for (size_t k = 0; k < giving_way.size(); ++k) paths[static_cast<size_t>(giving_way[k])] = std::move(found[k]);
        result.solved = true;
        return result;
      }
      for (size_t k = 0; k < group.members.size(); ++k) release_path(around, joint.paths[k]);
      // Those that found no way round the group's new paths plan with it.
      for (const AgentId robot : failed) {
        role[static_cast<size_t>(robot)] = Role::Member;
        giving_way.erase(std::find(giving_way.begin(), giving_way.end(), robot));
        group.members.push_back(robot);
      }
      continue;
    }
    size_t taken = 0;
    for (const AgentId robot : joint.blockers) {
      if (taken == budget.grow_by) break;
      if (role[static_cast<size_t>(robot)] != Role::Fixed) continue;
      role[static_cast<size_t>(robot)] = Role::GivesWay;
      release_path(around, paths[static_cast<size_t>(robot)]);
      giving_way.push_back(robot);
      ++taken;
    }
    if (taken == 0) break;
  }
  return result;
}
