// The rules that pick a group from a plan's geometry: the crossing rule frees
// robots that all pass one cell of the first robot's path, the blockers rule
// the robot and those that turned its own search among the others away most,
// and neither leaves the plan changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fleet/fleet.h"
#include "fleet/fleet_checks.h"
#include "improve/groups.h"
#include "improve/plan_state.h"

namespace {

struct Picked {
  ImproveState state;
  std::vector<Path> first;
};

Picked start_of(const Problem& problem) {
  FleetAnswer first = fleet_search(problem.tasks, problem.map, FleetOptions{});
  EXPECT_TRUE(first.paths);
  std::vector<Path> paths = first.paths.value_or(std::vector<Path>{});
  auto state = start_state(problem.tasks, problem.map, paths, Halt{});
  EXPECT_TRUE(state);
  return Picked{std::move(*state), paths};
}

Problem warehouse() {
  std::vector<size_t> robots;
  for (size_t robot = 0; robot < 50; ++robot) robots.push_back(robot);
  return suite_robots("fleet/warehouse-10-20-10-2-1_r50_p80_s809.json", robots);
}

bool passes(const IndexPath& path, int32_t cell) {
  return std::any_of(path.begin(), path.end(), [cell](const IndexStep& step) { return step.robot == cell || step.package == cell; });
}

TEST(Groups, ACrossingGroupSharesOneCellOfItsFirstRobotsPath) {
  Picked picked = start_of(warehouse());
  ImproveState& state = picked.state;
  SplitMix64 random{11};
  for (int round = 0; round < 40; ++round) {
    const std::vector<AgentId> group = pick_group(GroupRule::Crossing, state, 6, random);
    ASSERT_FALSE(group.empty());
    const IndexPath& path = state.paths[static_cast<size_t>(group[0])];
    const bool shared = std::any_of(path.begin(), path.end(), [&](const IndexStep& step) {
      return std::all_of(group.begin(), group.end(),
                         [&](AgentId robot) { return passes(state.paths[static_cast<size_t>(robot)], step.robot); });
    });
    EXPECT_TRUE(shared) << round;
  }
}

TEST(Groups, ABlockersGroupIsTheRobotAndThoseMostInItsWay) {
  Picked picked = start_of(warehouse());
  ImproveState& state = picked.state;
  const std::vector<IndexPath> paths = state.paths;
  SplitMix64 random{3};
  size_t checked = 0;
  for (int round = 0; round < 40; ++round) {
    const std::vector<AgentId> group = pick_group(GroupRule::Blockers, state, 3, random);
    ASSERT_FALSE(group.empty());
    EXPECT_EQ(state.paths, paths);
    if (delay_of(state, group[0]) == 0) continue;  // no robot delayed: a random group
    const auto robot = static_cast<size_t>(group[0]);
    release_path(state.reservations, state.paths[robot]);
    const SearchLimits limits{.expansions = uint64_t{1} << 14,
                              .keep_clear = &state.goals,
                              .longest = static_cast<int32_t>(state.paths[robot].size())};
    timed_search(state.problem.grid, state.problem.jobs[robot], state.reservations, limits, state.scratch);
    reserve_path(state.reservations, group[0], state.paths[robot]);
    const std::vector<AgentId> worst = worst_blockers(state.scratch, 2);
    for (size_t k = 0; k < worst.size() && k + 1 < group.size(); ++k) EXPECT_EQ(group[k + 1], worst[k]) << round;
    checked += !worst.empty();
  }
  EXPECT_GT(checked, 0u);
}

}  // namespace
