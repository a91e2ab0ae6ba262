// The rules that pick a group from a plan's geometry: the crossing rule frees
// robots that all pass one cell of the first robot's path, the blockers rule
// the robot and those that turned its own search among the others away most,
// the pair rule the robot and one drawn from the few most in its way, the
// window rule robots that all stand in one block of cells and steps; none
// leaves the plan changed.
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
  return std::any_of(path.begin(), path.end(),
                     [cell](const IndexStep& step) { return step.robot == cell || step.package == cell; });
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

// The robots most in the way of the group's first robot, as its own search among the others counts them.
std::vector<AgentId> worst_in_way(ImproveState& state, AgentId first, size_t count) {
  const auto robot = static_cast<size_t>(first);
  release_path(state.reservations, state.paths[robot]);
  const SearchLimits limits{.expansions = uint64_t{1} << 14,
                            .keep_clear = &state.goals,
                            .longest = static_cast<int32_t>(state.paths[robot].size())};
  timed_search(state.problem.grid, state.problem.jobs[robot], state.reservations, limits, state.scratch);
  reserve_path(state.reservations, first, state.paths[robot]);
  return worst_blockers(state.scratch, count);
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
    const std::vector<AgentId> worst = worst_in_way(state, group[0], 2);
    for (size_t k = 0; k < worst.size() && k + 1 < group.size(); ++k) EXPECT_EQ(group[k + 1], worst[k]) << round;
    checked += !worst.empty();
  }
  EXPECT_GT(checked, 0u);
}

TEST(Groups, APairIsADelayedRobotAndOneOfTheFewMostInItsWay) {
  Picked picked = start_of(warehouse());
  ImproveState& state = picked.state;
  const std::vector<IndexPath> paths = state.paths;
  SplitMix64 random{5};
  std::vector<AgentId> partners;
  for (int round = 0; round < 60; ++round) {
    const std::vector<AgentId> group = pick_group(GroupRule::Pair, state, 2, random);
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(state.paths, paths);
    if (delay_of(state, group[0]) == 0) continue;
    const std::vector<AgentId> worst = worst_in_way(state, group[0], 4);
    if (worst.empty()) continue;
    EXPECT_NE(std::find(worst.begin(), worst.end(), group[1]), worst.end()) << round;
    partners.push_back(group[1]);
  }
  ASSERT_FALSE(partners.empty());
  // Partners are drawn, not always the one most in the way.
  std::sort(partners.begin(), partners.end());
  partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
  EXPECT_GT(partners.size(), 1u);
}

TEST(Groups, AWindowGroupStandsInOneBlockOfCellsAndSteps) {
  Picked picked = start_of(warehouse());
  ImproveState& state = picked.state;
  const FleetGrid& grid = state.problem.grid;
  SplitMix64 random{9};
  // The blocks of the rule: 8 cells a side over 8 steps.
  const auto block_of = [&](int32_t cell) { return std::pair{cell / grid.width / 8, cell % grid.width / 8}; };
  for (int round = 0; round < 40; ++round) {
    const std::vector<AgentId> group = pick_group(GroupRule::Window, state, 8, random);
    ASSERT_FALSE(group.empty());
    EXPECT_LE(group.size(), 8u);
    // Some block and span of steps every robot of the group stands in.
    bool shared = false;
    const IndexPath& first = state.paths[static_cast<size_t>(group[0])];
    for (size_t time = 0; time < first.size() + 8 && !shared; ++time) {
      const IndexStep at = first[std::min(time, first.size() - 1)];
      for (const int32_t mine : {at.robot, at.package}) {
        if (mine >= grid.height * grid.width) continue;
        const auto block = block_of(mine);
        const auto stands = [&](AgentId robot) {
          const IndexPath& path = state.paths[static_cast<size_t>(robot)];
          for (size_t step = time / 8 * 8; step < time / 8 * 8 + 8; ++step) {
            const IndexStep there = path[std::min(step, path.size() - 1)];
            for (const int32_t cell : {there.robot, there.package})
              if (cell < grid.height * grid.width && block_of(cell) == block) return true;
          }
          return false;
        };
        shared = shared || std::all_of(group.begin(), group.end(), stands);
      }
    }
    EXPECT_TRUE(shared) << round;
  }
}

}  // namespace
