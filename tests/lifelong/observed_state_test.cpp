// A run driven from outside, as a caller's own simulator drives it: the
// cells it hands in at each step are the ones the next step is planned from.
// Handing back the planned cells gives the runner's log byte for byte; a
// robot held back where the plan moved it is planned from where it stands,
// and the log stays valid by the independent checker; a state that cannot
// be taken is refused and changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "checker/lifelong_log.h"
#include "lifelong/lifelong.h"
#include "lifelong/lifelong_problems.h"
#include "lifelong/run_log.h"

using namespace lifelong_test;

namespace {

const SmallProblem ROOM_STREAM{
    {"........", "........", "...@@...", "........", "........", "........"},
    {{0, 0}, {5, 7}, {5, 0}},
    {{{1, 1}, {1, 5}}, {{4, 2}, {4, 6}}, {{3, 6}, {0, 6}}, {{4, 4}, {1, 4}}, {{1, 6}, {4, 6}}, {{3, 1}, {3, 5}}},
    1.0};

LifelongOptions budgeted(LifelongPlanner planner) {
  LifelongOptions options;
  options.steps = 90;
  options.step_seconds.reset();
  options.step_expansions = 300;
  options.window = 8;
  options.replan_every = 2;
  options.planner = planner;
  return options;
}

std::vector<WindowStep> bodies_of(const LifelongSession& session) {
  std::vector<WindowStep> bodies;
  for (const RobotState& robot : session.robots) bodies.push_back({robot.cell, lasting_package(robot)});
  return bodies;
}

std::string untimed(LifelongLog log) {
  std::fill(log.step_seconds.begin(), log.step_seconds.end(), 0.0);
  log.preprocessing_seconds = 0;
  return log_document(log);
}

std::string verdict(const CompetitionProblem& problem, const LifelongLog& log) {
  auto read = read_lifelong_log(log_document(log));
  if (auto* why = std::get_if<std::string>(&read)) return "unreadable: " + *why;
  auto checked = check_lifelong_log(problem, std::get<LifelongLogDocument>(read));
  if (auto* why = std::get_if<std::string>(&checked)) return *why;
  return "valid";
}

TEST(LifelongObserved, HandingThePlannedCellsBackGivesTheRunnersLog) {
  const CompetitionProblem problem = load(ROOM_STREAM, "observed-same");
  for (const LifelongPlanner planner : {LifelongPlanner::Pibt, LifelongPlanner::Window, LifelongPlanner::Baseline}) {
    SCOPED_TRACE(planner_name(planner));
    const LifelongOptions options = budgeted(planner);
    LifelongSession session = start_session(problem, options);
    while (session.step < options.steps) {
      ASSERT_EQ(take_observed(session, bodies_of(session)), std::nullopt);
      advance(session);
    }
    const LifelongLog driven = finish_run(session);
    EXPECT_GE(driven.finished, 3u);
    EXPECT_EQ(untimed(driven), untimed(run_lifelong(problem, options)));
  }
}

// Whether any other robot's planned bodies take a cell that robot `id`'s bodies hold at `before`.
bool others_enter(const std::vector<WindowStep>& before, const std::vector<WindowStep>& after, size_t id) {
  for (size_t other = 0; other < after.size(); ++other)
    if (other != id)
      for (const int32_t cell : {after[other].robot, after[other].package})
        if (cell != NOWHERE && (cell == before[id].robot || cell == before[id].package)) return true;
  return false;
}

TEST(LifelongObserved, ARobotHeldBackIsPlannedFromWhereItStands) {
  const CompetitionProblem problem = load(ROOM_STREAM, "observed-held");
  for (const LifelongPlanner planner : {LifelongPlanner::Pibt, LifelongPlanner::Window, LifelongPlanner::Baseline}) {
    SCOPED_TRACE(planner_name(planner));
    const LifelongOptions options = budgeted(planner);
    LifelongSession session = start_session(problem, options);
    // Every other step robot 0 does not move where the plan moved it, when that leaves no two bodies on a cell.
    size_t held = 0;
    std::vector<int64_t> held_at;
    while (session.step < options.steps) {
      const std::vector<WindowStep> before = bodies_of(session);
      advance(session);
      std::vector<WindowStep> seen = bodies_of(session);
      const bool moved = !(seen[0] == before[0]);
      const bool same_package = (seen[0].package == NOWHERE) == (before[0].package == NOWHERE);
      if (session.step % 2 == 0 && moved && same_package && !others_enter(before, seen, 0)) {
        seen[0] = before[0];
        ++held;
        held_at.push_back(session.step);
      }
      ASSERT_EQ(take_observed(session, seen), std::nullopt);
    }
    const LifelongLog log = finish_run(session);
    EXPECT_GE(held, 3u);
    // The log holds the cells handed in, and every step from them is a valid one.
    const size_t width = 2 * problem.starts.size();
    for (const int64_t step : held_at)
      EXPECT_EQ(log.states[static_cast<size_t>(step) * width], log.states[static_cast<size_t>(step - 1) * width]);
    EXPECT_EQ(verdict(problem, log), "valid");
    EXPECT_NE(untimed(log), untimed(run_lifelong(problem, options)));
    EXPECT_GE(log.finished, 2u);
  }
}

TEST(LifelongObserved, AStateThatCannotBeTakenIsRefusedAndChangesNothing) {
  const CompetitionProblem problem = load(ROOM_STREAM, "observed-refused");
  const LifelongOptions options = budgeted(LifelongPlanner::Pibt);
  LifelongSession session = start_session(problem, options);
  while (session.step < 12) advance(session);
  const std::vector<WindowStep> now = bodies_of(session);
  const auto with_package = std::find_if(now.begin(), now.end(), [](const WindowStep& b) { return b.package != NOWHERE; });
  ASSERT_NE(with_package, now.end());
  const size_t carrier = static_cast<size_t>(with_package - now.begin());
  const size_t idle = carrier == 0 ? 1 : 0;
  ASSERT_EQ(now[idle].package, NOWHERE);
  struct Case {
    const char* name;
    std::vector<WindowStep> state;
    std::string why;
  };
  const auto changed = [&](size_t id, WindowStep body) {
    std::vector<WindowStep> state = now;
    state[id] = body;
    return state;
  };
  const int32_t blocked = 2 * 8 + 3;
  const std::vector<Case> cases = {
      {"a robot too few", {now.begin(), now.end() - 1}, "the state holds 2 robots, the session 3"},
      {"a blocked cell", changed(idle, {blocked, NOWHERE}),
       "robot " + std::to_string(idle) + " is not on a free cell of the grid"},
      {"two bodies on a cell", changed(idle, {now[carrier].package, NOWHERE}),
       "robot " + std::to_string(std::max(idle, carrier)) + " shares its cell with another body"},
      {"a package missing", changed(carrier, {now[carrier].robot, NOWHERE}),
       "robot " + std::to_string(carrier) + "'s package is on the map"},
      {"a package too many", changed(idle, {now[idle].robot, 47}),
       "robot " + std::to_string(idle) + " has no package on the map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(take_observed(session, c.state), c.why);
  }
  while (session.step < options.steps) advance(session);
  EXPECT_EQ(untimed(finish_run(session)), untimed(run_lifelong(problem, options)));
}

}  // namespace
