// The pairs' lower bound: never below the robots' own shortest paths and
// never above the cheapest plan, which an exhaustive search finds on tiny
// problems; and above the simple bound where robots must give way.
#include <gtest/gtest.h>

#include <string>

#include "fleet/fleet.h"
#include "fleet/fleet_checks.h"
#include "improve/pair_bound.h"
#include "joint_optimum.h"
#include "support/random_problems.h"

namespace {

constexpr uint64_t MOST_OPTIMUM_STATES = uint64_t{1} << 16;

TEST(PairBound, LiesBetweenTheSimpleBoundAndTheOptimum) {
  int compared = 0, stronger = 0;
  for (uint64_t seed = 1; seed <= 3000 && compared < 200; ++seed) {
    const std::string text = seed % 2 ? random_problem(seed) : dense_problem(seed);
    const Problem problem = load(text);
    if (problem.tasks.size() < 2 || problem.tasks.size() > 3 || joint_states(problem.map, problem.tasks) > (1u << 20))
      continue;
    const auto optimum = joint_optimum(problem.map, problem.tasks, MOST_OPTIMUM_STATES);
    if (!optimum) continue;
    const auto bound = pair_lower_bound(problem.tasks, problem.map);
    ASSERT_TRUE(bound) << text;
    EXPECT_EQ(bound->lone, fleet_lower_bound(problem.tasks, problem.map).value_or(0)) << text;
    EXPECT_GE(bound->pairs, bound->lone) << text;
    EXPECT_LE(bound->pairs, *optimum) << text;
    EXPECT_LE(bound->matched_pairs, bound->colliding_pairs) << text;
    ++compared;
    if (bound->pairs > bound->lone) ++stronger;
  }
  EXPECT_GE(compared, 100);
  // The bound must tell more than the simple one often enough to be worth it.
  EXPECT_GE(stronger, 10) << compared << " compared";
}

// A pusher whose way along a corridor another robot blocks, until that one
// steps into the bay beside it.
constexpr const char* GIVE_WAY =
    R"({"grid":[[".",".",".",".","."],["#","#",".","#","#"]],)"
    R"("tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,4]},{"robot":[0,2],"goal":[0,2]}]})";

TEST(PairBound, CountsTheRobotsThatMustGiveWay) {
  const Problem problem = load(GIVE_WAY);
  const auto optimum = joint_optimum(problem.map, problem.tasks, MOST_OPTIMUM_STATES);
  const auto bound = pair_lower_bound(problem.tasks, problem.map);
  ASSERT_TRUE(bound);
  EXPECT_EQ(bound->colliding_pairs, 1u);
  EXPECT_EQ(bound->lone, 4u + 1u);
  ASSERT_TRUE(optimum);
  EXPECT_EQ(*optimum, 4u + 2u);
  EXPECT_EQ(bound->pairs, *optimum);
}

TEST(PairBound, APassedDeadlineGivesNone) {
  const Problem problem = load(GIVE_WAY);
  EXPECT_FALSE(pair_lower_bound(problem.tasks, problem.map, std::chrono::steady_clock::now()));
}

}  // namespace
