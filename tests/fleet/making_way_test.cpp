// Robots that only make way inside a joint search: the search ends once the
// others are home, leaving their paths as long as its steps, and each goes
// on alone from there; a member rests only off the cells kept clear. Every
// plan passes the checker.
#include <gtest/gtest.h>

#include <vector>

#include "fleet/fleet_problem.h"
#include "fleet/going_on.h"
#include "fleet/joint_search.h"
#include "fleet_checks.h"

namespace {

// Robot 0 pushes its package from (0,1) to (0,4) along the top row; robot 1
// stands on (0,2) in its way, with a pocket below it at (1,2).
constexpr const char* ROW = R"({"grid":[[".",".",".",".","."],["#","#",".","#","#"]],)"
                            R"("tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,4]},{"robot":[0,2],"goal":[0,2]}]})";

TEST(MakingWay, ARobotThatMakesWayGoesOnAloneFromTheSearchsLastStep) {
  const Problem problem = load(ROW);
  const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map);
  ASSERT_FALSE(fleet.impossible);
  const std::vector<uint8_t> goals = goals_of(fleet);
  Reservations around = empty_reservations(grid_size(fleet.grid));
  const JointGroup group{.members = {0, 1}, .around = &around, .keep_clear = &goals, .yielding = 1};
  JointScratch scratch = joint_scratch(fleet);
  const JointResult joint = joint_search(fleet, group, JointBudget{.iterations = 1 << 12}, scratch);
  ASSERT_EQ(joint.end, JointEnd::Found);
  ASSERT_EQ(joint.paths.size(), 2u);
  // Robot 0 pushes three times, so the search takes three steps at least;
  // robot 1 had to step aside into the pocket for it.
  EXPECT_GE(joint.paths[0].size(), 4u);
  EXPECT_EQ(joint.paths[0].back().package, 4);
  EXPECT_GE(joint.paths[1].size(), joint.paths[0].size());
  bool aside = false;
  for (const IndexStep& step : joint.paths[1]) aside = aside || step.robot == fleet.grid.width + 2;
  EXPECT_TRUE(aside);

  reserve_path(around, 0, joint.paths[0]);
  TimedScratch timed;
  const GoingOn going = go_on_alone(fleet, goals, around, {1}, {joint.paths[1]}, 1 << 12, {}, timed);
  ASSERT_TRUE(going.paths);
  EXPECT_TRUE(going.failed.empty());
  const IndexPath& whole = (*going.paths)[0];
  ASSERT_GE(whole.size(), joint.paths[1].size());
  EXPECT_TRUE(std::equal(joint.paths[1].begin(), joint.paths[1].end() - 1, whole.begin()));
  EXPECT_EQ(violation(problem, fleet, {joint.paths[0], whole}), "");
  // The reservations are as they were but for robot 0's path.
  release_path(around, joint.paths[0]);
  EXPECT_EQ(around.claims.used, 0u);
}

// Robot 0, without a package, stands on (0,2), the goal robot 1 pushes its package to from (0,1).
constexpr const char* ON_A_GOAL =
    R"({"grid":[[".",".",".","."],["#","#",".","#"]],)"
    R"("tasks":[{"robot":[0,2],"goal":[0,2]},{"robot":[0,0],"package":[0,1],"goal":[0,2]}]})";

TEST(MakingWay, AMemberRestsOnlyOffTheCellsKeptClear) {
  const Problem problem = load(ON_A_GOAL);
  const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map);
  ASSERT_FALSE(fleet.impossible);
  const std::vector<uint8_t> goals = goals_of(fleet);
  Reservations around = empty_reservations(grid_size(fleet.grid));
  struct Case {
    const char* name;
    const std::vector<uint8_t>* keep_clear;
    bool stays;  // robot 0 rests where it stands
  };
  for (const Case& c : {Case{"no cells kept clear", nullptr, true}, Case{"the goals kept clear", &goals, false}}) {
    const JointGroup group{.members = {0}, .around = &around, .keep_clear = c.keep_clear};
    JointScratch scratch = joint_scratch(fleet);
    const JointResult joint = joint_search(fleet, group, JointBudget{.iterations = 1 << 10}, scratch);
    ASSERT_EQ(joint.end, JointEnd::Found) << c.name;
    ASSERT_EQ(joint.paths.size(), 1u) << c.name;
    EXPECT_EQ(joint.paths[0].back().robot == 2, c.stays) << c.name;
    // Robot 1 then pushes its package home round robot 0.
    reserve_path(around, 0, joint.paths[0]);
    TimedScratch timed;
    const SearchLimits limits{.expansions = 1 << 12};
    const TimedResult pusher = timed_search(fleet.grid, fleet.jobs[1], around, limits, timed);
    release_path(around, joint.paths[0]);
    EXPECT_EQ(pusher.end == SearchEnd::Found, !c.stays) << c.name;
    if (pusher.end == SearchEnd::Found) {
      EXPECT_EQ(violation(problem, fleet, {joint.paths[0], pusher.path}), "") << c.name;
    }
  }
}

}  // namespace
