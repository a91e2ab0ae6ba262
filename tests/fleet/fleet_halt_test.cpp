// The halt of a fleet run: a passed deadline or the caller's stop flag ends
// it in any stage, the building of its tables included, each with its own
// outcome, and a plan found before the halt is still the answer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "fleet/fleet.h"
#include "fleet/fleet_problem.h"
#include "fleet_checks.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const CORRIDOR = R"({"grid":[[".",".",".",".",".","."],[".",".",".",".",".","."]],"tasks":[
    {"robot":[0,0],"package":[0,1],"goal":[0,4]},{"robot":[1,5],"package":[1,4],"goal":[1,1]},
    {"robot":[0,5],"goal":[0,5]}]})";

struct BuildCase {
  const char* name;
  bool past_deadline;
  bool stop;
  bool halted;
};

TEST(FleetHalt, TheTablesAreNotBuiltPastTheHalt) {
  const BuildCase cases[] = {
      {"no halt", false, false, false},
      {"a passed deadline", true, false, true},
      {"the stop flag", false, true, true},
  };
  const Problem problem = load(CORRIDOR);
  for (const BuildCase& c : cases) {
    const std::atomic<bool> stop{c.stop};
    Halt halt;
    if (c.past_deadline) halt.deadline = Clock::now();
    halt.stop = &stop;
    const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map, halt);
    EXPECT_EQ(fleet.halted, c.halted) << c.name;
    EXPECT_FALSE(fleet.impossible) << c.name;
    if (!c.halted) {
      EXPECT_EQ(fleet.jobs.size(), problem.tasks.size()) << c.name;
    }
  }
}

TEST(FleetHalt, TheStopFlagEndsTheRunAsTheDeadlineDoes) {
  const Problem problem = load(CORRIDOR);
  std::atomic<bool> stop{true};
  FleetOptions options;
  options.stop = &stop;
  FleetAnswer answer = fleet_search(problem.tasks, problem.map, options);
  EXPECT_EQ(answer.outcome, FleetOutcome::Stopped);
  EXPECT_EQ(answer.reason, "the search was stopped before the first attempt was finished");
  EXPECT_FALSE(answer.paths);
  // A stop and a passed deadline together: the caller's stop is what the answer names.
  options.deadline = Clock::now();
  answer = fleet_search(problem.tasks, problem.map, options);
  EXPECT_EQ(answer.outcome, FleetOutcome::Stopped);
  stop = false;
  answer = fleet_search(problem.tasks, problem.map, options);
  EXPECT_EQ(answer.outcome, FleetOutcome::TimeLimit);
  EXPECT_EQ(answer.reason, "the time limit was reached before the first attempt was finished");
}

TEST(FleetHalt, AStopDuringTheFirstOrderEndsItWithoutAPlan) {
  const Problem problem = load(CORRIDOR);
  std::atomic<bool> stop{false};
  FleetOptions options;
  options.stop = &stop;
  options.progress_every = Clock::duration::zero();
  // Reported once a robot has its path: the next robot's search sees the flag.
  options.progress = [&stop](const FleetProgress&) { stop = true; };
  const FleetAnswer answer = fleet_search(problem.tasks, problem.map, options);
  EXPECT_EQ(answer.outcome, FleetOutcome::Stopped);
  EXPECT_EQ(answer.reason, "the search was stopped after 1 attempt");
  EXPECT_FALSE(answer.paths);
}

// The last robot's report sets the flag: its path is the attempt's last,
// so the plan is whole before any search sees the halt.
TEST(FleetHalt, AStopAfterTheLastRobotIsPlannedAnswersWithThePlan) {
  const Problem problem = load(CORRIDOR);
  std::atomic<bool> stop{false};
  FleetOptions options;
  options.stop = &stop;
  options.progress_every = Clock::duration::zero();
  options.progress = [&stop](const FleetProgress& now) {
    if (now.planned == now.robots) stop = true;
  };
  const FleetAnswer answer = fleet_search(problem.tasks, problem.map, options);
  ASSERT_EQ(answer.outcome, FleetOutcome::Plan) << answer.reason;
  EXPECT_TRUE(stop);
  EXPECT_EQ(violation(problem, *answer.paths), "");
}

}  // namespace
