// The groups' lower bound: the groups share no robot and hold 3 to 8 robots
// joined by colliding pairs; the bound they make is never above the cheapest
// plan, which an exhaustive search finds on tiny problems, and counts what a
// robot that must get past several others costs, which pairs matched so that
// no robot counts twice cannot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fleet/fleet_checks.h"
#include "improve/group_bound.h"
#include "improve/pair_bound.h"
#include "joint_optimum.h"
#include "support/random_problems.h"

namespace {

constexpr uint64_t MOST_OPTIMUM_STATES = uint64_t{1} << 15;

using Groups = std::vector<std::vector<AgentId>>;

TEST(GroupBound, ChoosesDisjointGroupsAlongTheLargestIncreases) {
  struct Case {
    const char* name;
    size_t robots;
    std::vector<CollidingPair> pairs;
    size_t most;
    Groups expected;
  };
  const std::vector<Case> cases = {
      {"a chain, from its heaviest robot", 5, {{0, 1, 1}, {1, 2, 3}, {2, 3, 2}, {3, 4, 0}}, 8, {{0, 1, 2, 3, 4}}},
      {"a chain cut at the size", 5, {{0, 1, 1}, {1, 2, 3}, {2, 3, 2}, {3, 4, 0}}, 3, {{1, 2, 3}}},
      {"two of two make no group", 4, {{0, 1, 5}, {2, 3, 5}}, 8, {}},
      {"pairs without an increase start nothing", 3, {{0, 1, 0}, {1, 2, 0}}, 8, {}},
      {"but join a group", 4, {{0, 1, 2}, {1, 2, 0}, {2, 3, 0}}, 8, {{0, 1, 2, 3}}},
      {"the larger increase first", 5, {{0, 1, 4}, {0, 2, 1}, {0, 3, 1}, {1, 3, 1}, {0, 4, 0}}, 3, {{0, 1, 3}}},
      {"then the more pairs", 5, {{0, 1, 4}, {0, 2, 1}, {0, 3, 1}, {1, 3, 0}, {0, 4, 0}}, 3, {{0, 1, 3}}},
      {"then the lower number", 5, {{0, 1, 4}, {0, 2, 1}, {0, 3, 1}, {0, 4, 0}}, 3, {{0, 1, 2}}},
      {"a star split into two groups", 7,
       {{0, 1, 3}, {0, 2, 3}, {0, 3, 3}, {4, 5, 2}, {5, 6, 2}, {3, 4, 0}}, 4, {{0, 1, 2, 3}, {4, 5, 6}}},
  };
  for (const Case& c : cases) EXPECT_EQ(choose_groups(c.robots, c.pairs, c.most), c.expected) << c.name;
}

// A pusher along a corridor that two robots block, until each steps into the
// bay beside it: each pair with the pusher costs one step more, but the pusher
// counts in one pair only, so the pairs matched tell half of it.
constexpr const char* TWO_GIVE_WAY =
    R"({"grid":[[".",".",".",".",".",".","."],["#","#",".","#",".","#","#"]],)"
    R"("tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,6]},{"robot":[0,2],"goal":[0,2]},)"
    R"({"robot":[0,4],"goal":[0,4]}]})";

TEST(GroupBound, CountsEveryRobotThatMustGiveWay) {
  const Problem problem = load(TWO_GIVE_WAY);
  const auto optimum = joint_optimum(problem.map, problem.tasks, MOST_OPTIMUM_STATES);
  const auto bound = pair_lower_bound(problem.tasks, problem.map);
  ASSERT_TRUE(optimum && bound);
  EXPECT_EQ(bound->lone, 6u + 1u + 1u);
  EXPECT_EQ(*optimum, 6u + 2u + 2u);
  EXPECT_EQ(bound->matched, bound->lone + 1);
  EXPECT_EQ(bound->groups, 1u);
  EXPECT_EQ(bound->raised_groups, 1u);
  EXPECT_EQ(bound->pairs, *optimum);
}

// As above, with a fourth robot in the first bay, deep enough for it to step
// further in: no robot's own shortest path meets it, but the plan of the
// pusher and the two in its way sends one of them into that bay, so the
// group grows to take it in, and the bound reaches the optimum.
constexpr const char* THREE_GIVE_WAY =
    R"({"grid":[[".",".",".",".",".",".","."],["#","#",".","#",".","#","#"],["#","#",".","#","#","#","#"]],)"
    R"("tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,6]},{"robot":[0,2],"goal":[0,2]},)"
    R"({"robot":[0,4],"goal":[0,4]},{"robot":[1,2],"goal":[1,2]}]})";

TEST(GroupBound, GrowsWhereAGroupsPlanMeetsAnotherRobot) {
  const Problem problem = load(THREE_GIVE_WAY);
  const auto optimum = joint_optimum(problem.map, problem.tasks, MOST_OPTIMUM_STATES);
  const auto bound = pair_lower_bound(problem.tasks, problem.map);
  ASSERT_TRUE(optimum && bound);
  EXPECT_EQ(bound->lone, 6u + 1u + 1u + 1u);
  EXPECT_EQ(bound->colliding_pairs, 2u);
  EXPECT_EQ(bound->matched, bound->lone + 1);
  EXPECT_EQ(*optimum, 6u + 2u + 2u + 2u);
  EXPECT_EQ(bound->pairs, *optimum);
}

// The pusher and the three in its way, beside six robots walled into cells
// of their own: a fleet larger than a group, searched whole as well, whose
// whole search must not lift the bound above the optimum the grown group
// already reaches.
constexpr const char* WALLED_IN_BESIDE =
    R"({"grid":[[".",".",".",".",".",".","."],["#","#",".","#",".","#","#"],["#","#",".","#","#","#","#"],)"
    R"(["#","#","#","#","#","#","#"],[".","#",".","#",".","#","."],["#","#","#","#","#","#","#"],)"
    R"([".","#",".","#","#","#","."]],)"
    R"("tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,6]},{"robot":[0,2],"goal":[0,2]},)"
    R"({"robot":[0,4],"goal":[0,4]},{"robot":[1,2],"goal":[1,2]},{"robot":[4,0],"goal":[4,0]},)"
    R"({"robot":[4,2],"goal":[4,2]},{"robot":[4,4],"goal":[4,4]},{"robot":[4,6],"goal":[4,6]},)"
    R"({"robot":[6,0],"goal":[6,0]},{"robot":[6,2],"goal":[6,2]}]})";

TEST(GroupBound, SearchesASmallFleetWhole) {
  const Problem problem = load(WALLED_IN_BESIDE);
  ASSERT_GT(problem.tasks.size(), GROUP_MOST);
  const auto optimum = joint_optimum(problem.map, problem.tasks, MOST_OPTIMUM_STATES);
  const auto bound = pair_lower_bound(problem.tasks, problem.map);
  ASSERT_TRUE(optimum && bound);
  EXPECT_EQ(*optimum, 6u + 2u + 2u + 2u + 6u);
  EXPECT_EQ(bound->pairs, *optimum);
}

// A pusher whose package must pass the cell where another robot's package
// already stands on its goal: that robot has to push it off and back, or
// the pusher go round, though its own path is its start alone.
constexpr const char* RESTING_IN_THE_WAY =
    R"({"grid":[[".",".",".",".",".","."],[".",".",".",".",".","."],[".",".",".",".",".","."],)"
    R"([".",".",".",".",".","."]],)"
    R"("tasks":[{"robot":[1,0],"package":[1,1],"goal":[1,4]},{"robot":[0,3],"package":[1,3],"goal":[1,3]}]})";

TEST(GroupBound, CountsAPackageRestingOnItsGoalInTheWay) {
  const Problem problem = load(RESTING_IN_THE_WAY);
  const auto optimum = joint_optimum(problem.map, problem.tasks, uint64_t{1} << 18);
  const auto bound = pair_lower_bound(problem.tasks, problem.map);
  ASSERT_TRUE(optimum && bound);
  EXPECT_EQ(bound->lone, 4u + 1u);
  EXPECT_EQ(bound->colliding_pairs, 1u);
  EXPECT_EQ(*optimum, 10u + 2u);
  EXPECT_EQ(bound->pairs, *optimum);
}

// Three-row grids crowded with three or four robots, one or two of them pushers
// and the others without a package standing about, so that the pushers' own paths
// run into them and the joint search stays small.
std::string crowded_rows(uint64_t seed) {
  SplitMix64 random{seed};
  const int height = 3, width = 4 + draw(random, 3);
  std::vector<char> cells(static_cast<size_t>(height * width), '.');
  for (char& cell : cells)
    if (chance(random, 10)) cell = '#';
  std::vector<int> open;
  for (int i = 0; i < height * width; ++i)
    if (cells[static_cast<size_t>(i)] == '.') open.push_back(i);
  for (size_t i = open.size(); i > 1; --i) std::swap(open[i - 1], open[random.next() % i]);
  std::string text = "{\"grid\":[";
  const auto add_cell = [&](int index) {
    text.append("[").append(std::to_string(index / width)).append(",");
    text.append(std::to_string(index % width)).append("]");
  };
  append_grid_rows(text, cells, height, width);
  text += "],\"tasks\":[";
  const size_t pushers = 1 + random.below(2), robots = 3 + random.below(2);
  size_t next = 0;
  for (size_t robot = 0; robot < robots && next + 2 <= open.size(); ++robot) {
    if (robot) text += ",";
    text += "{\"robot\":";
    add_cell(open[next++]);
    if (robot < pushers) {
      text += ",\"package\":";
      add_cell(open[next++]);
    }
    text += ",\"goal\":";
    add_cell(open[static_cast<size_t>(draw(random, static_cast<int>(open.size())))]);
    text += "}";
  }
  text += "]}";
  return text;
}

TEST(GroupBound, NeverAboveTheOptimum) {
  int compared = 0, raised = 0;
  for (uint64_t seed = 1; seed <= 3000 && compared < 60; ++seed) {
    const std::string text = crowded_rows(seed);
    const Problem problem = load(text);
    if (problem.tasks.size() < 3) continue;
    const auto bound = pair_lower_bound(problem.tasks, problem.map);
    ASSERT_TRUE(bound) << text;
    if (bound->colliding_pairs < 2) continue;
    const auto optimum = joint_optimum(problem.map, problem.tasks, MOST_OPTIMUM_STATES);
    if (!optimum) continue;
    EXPECT_GE(bound->pairs, bound->matched) << text;
    EXPECT_LE(bound->pairs, *optimum) << text;
    EXPECT_LE(bound->raised_groups, bound->groups) << text;
    // What the bound counts is its proven groups' increases, and no robot is in two.
    uint64_t increases = 0;
    std::vector<int> seen(problem.tasks.size(), 0);
    for (const ProvenGroup& group : bound->proven) {
      increases += group.increase;
      for (const AgentId robot : group.robots) EXPECT_EQ(++seen[static_cast<size_t>(robot)], 1) << text;
    }
    EXPECT_EQ(bound->lone + increases, bound->pairs) << text;
    ++compared;
    if (bound->pairs > bound->matched) ++raised;
  }
  EXPECT_GE(compared, 50);
  // The groups must tell more than the pairs often enough to be worth their search.
  EXPECT_GE(raised, 20) << compared << " compared";
}

TEST(GroupBound, GroupsAfterTheHaltAreNotSearched) {
  const Problem problem = load(TWO_GIVE_WAY);
  const std::atomic<bool> stop{true};
  const std::vector<GroupIncrease> increases =
      group_increases(problem.tasks, problem.map, {{0, 1, 2}}, {6, 1, 1}, 64, Halt{.deadline = {}, .stop = &stop});
  ASSERT_EQ(increases.size(), 1u);
  EXPECT_FALSE(increases[0].searched);
  EXPECT_EQ(increases[0].increase, 0u);
  const std::vector<GroupIncrease> searched =
      group_increases(problem.tasks, problem.map, {{0, 1, 2}}, {6, 1, 1}, 64, Halt{});
  ASSERT_EQ(searched.size(), 1u);
  EXPECT_TRUE(searched[0].searched);
  EXPECT_EQ(searched[0].increase, 2u);
}

}  // namespace
