// What a caller can rely on about the ends of a solve: bodies that cannot
// stand where their tasks start them are refused with the robot and the
// cause; a time limit too long for the clock means no limit; the stop flag
// and the memory limit end both solvers with their own reasons.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <limits>
#include <string>

#include "pushplan/pushplan.h"
#include "support/process_runner.h"

namespace fs = std::filesystem;

namespace {

const fs::path SOURCE = PUSHPLAN_SOURCE_DIR;
const fs::path SHARED = PUSHPLAN_SHARED_DIR;
// A search that needs many constraint sets and orders, to be cut short.
const fs::path LONG_SEARCH = SHARED / "bench/suites/medium/room-32-32-4_r20_p60_s415.json";

const pushplan::Solver SOLVERS[] = {pushplan::Solver::Exact, pushplan::Solver::Fleet};

pushplan::Problem read(const std::string& json) {
  auto read = pushplan::read_problem(json);
  if (auto* error = std::get_if<pushplan::Error>(&read)) ADD_FAILURE() << error->description;
  return std::get<pushplan::Problem>(read);
}

pushplan::Answer solved(const pushplan::Problem& problem, const pushplan::SolveOptions& options) {
  auto solved = pushplan::solve(problem, options);
  if (auto* error = std::get_if<pushplan::Error>(&solved)) ADD_FAILURE() << error->description;
  return std::get<pushplan::Answer>(solved);
}

TEST(Limits, RefusesBodiesThatCannotStandWhereTheyStart) {
  struct Case {
    const char* tasks;
    const char* refusal;
  };
  const Case cases[] = {
      {R"([{"robot":[0,0],"package":[1,1],"goal":[1,2]}])", "robot 0 starts on the blocked cell (0, 0)"},
      {R"([{"robot":[1,0],"package":[0,0],"goal":[1,2]}])", "the package of robot 0 starts on the blocked cell (0, 0)"},
      {R"([{"robot":[2,1],"goal":[2,1]}])", "robot 0 starts at (2, 1), which is off the map of 2 rows and 3 columns"},
      {R"([{"robot":[1,0],"package":[1,-1],"goal":[1,2]}])",
       "the package of robot 0 starts at (1, -1), which is off the map of 2 rows and 3 columns"},
      {R"([{"robot":[1,0],"package":[1,1],"goal":[1,2]},{"robot":[1,1],"goal":[1,1]}])",
       "robot 1 starts on (1, 1), where the package of robot 0 starts"},
      {R"([{"robot":[1,0],"goal":[1,0]},{"robot":[1,0],"goal":[1,0]}])",
       "robot 1 starts on (1, 0), where robot 0 starts"},
      {R"([{"robot":[1,0],"package":[1,1],"goal":[1,2]},{"robot":[0,2],"package":[1,1],"goal":[1,2]}])",
       "the package of robot 1 starts on (1, 1), where the package of robot 0 starts"},
      {R"([{"robot":[1,1],"package":[1,1],"goal":[1,2]}])", "the package of robot 0 starts on (1, 1), where robot 0 starts"},
  };
  for (const Case& c : cases) {
    const pushplan::Problem problem = read(std::string(R"({"grid":[["#",".","."],[".",".","."]],"tasks":)") + c.tasks + "}");
    for (const pushplan::Solver solver : SOLVERS) {
      auto outcome = pushplan::solve(problem, {.solver = solver});
      ASSERT_TRUE(std::holds_alternative<pushplan::Error>(outcome)) << c.tasks;
      EXPECT_EQ(std::get<pushplan::Error>(outcome).description, c.refusal);
    }
  }
}

TEST(Limits, ATimeLimitTooLongForTheClockIsNoLimit) {
  const pushplan::Problem problem = read(read_file((SOURCE / "examples/crossing.json").string()));
  const std::string expected = read_file((SOURCE / "examples/crossing.out").string());
  for (const double limit : {1e9, 9.3e9, 1e10, 0x1p63, 0x1p64, 1e300, std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(pushplan::write_answer(solved(problem, {.solver = pushplan::Solver::Exact, .time_limit = limit})) + "\n",
              expected);
    const pushplan::Answer fleet = solved(problem, {.solver = pushplan::Solver::Fleet, .time_limit = limit});
    EXPECT_TRUE(fleet.plan) << fleet.explanation;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto refused = pushplan::solve(problem, {.time_limit = nan});
  ASSERT_TRUE(std::holds_alternative<pushplan::Error>(refused));
  EXPECT_EQ(std::get<pushplan::Error>(refused).description, "the time limit must be a positive number of seconds");
}

// The flag goes up from within the exact search's own progress report, so
// the search is surely under way, with no race against the clock; raised
// before the start, it ends either solver before it plans.
TEST(Limits, TheStopFlagEndsASearch) {
  const pushplan::Problem problem = read(read_file(LONG_SEARCH.string()));
  std::atomic<bool> stop{false};
  pushplan::SolveOptions options{.solver = pushplan::Solver::Exact, .budget = UINT32_MAX};
  options.progress = [&stop](const pushplan::Progress&) { stop = true; };
  options.progress_every = 0;
  options.stop = &stop;
  const pushplan::Answer answer = solved(problem, options);
  EXPECT_FALSE(answer.plan);
  EXPECT_EQ(answer.reason, pushplan::NoPlanReason::Stopped) << answer.explanation;
  EXPECT_EQ(answer.explanation, "the search was stopped");
  EXPECT_LT(answer.statistics.nodes_examined, 3u);

  const std::atomic<bool> raised{true};
  for (const pushplan::Solver solver : SOLVERS) {
    pushplan::SolveOptions before{.solver = solver};
    before.stop = &raised;
    const pushplan::Answer stopped = solved(problem, before);
    EXPECT_FALSE(stopped.plan);
    EXPECT_EQ(stopped.reason, pushplan::NoPlanReason::Stopped) << stopped.explanation;
  }
}

// Any process already holds more than one MiB, so a limit of one is reached
// at once, by either solver, under any build.
TEST(Limits, TheMemoryLimitEndsEitherSolverWithItsOwnReason) {
  const pushplan::Problem problem = read(read_file(LONG_SEARCH.string()));
  for (const pushplan::Solver solver : SOLVERS) {
    pushplan::SolveOptions options{.solver = solver};
    options.memory_limit_mib = 1;
    const pushplan::Answer answer = solved(problem, options);
    EXPECT_FALSE(answer.plan);
    EXPECT_EQ(answer.reason, pushplan::NoPlanReason::MemoryLimit);
    EXPECT_EQ(answer.explanation, "the memory limit of 1 MiB was reached");
    EXPECT_EQ(pushplan::reason_name(answer.reason), "memory limit");
  }
  pushplan::SolveOptions none;
  none.memory_limit_mib = 0;
  auto refused = pushplan::solve(problem, none);
  ASSERT_TRUE(std::holds_alternative<pushplan::Error>(refused));
  EXPECT_EQ(std::get<pushplan::Error>(refused).description, "the memory limit must be a positive number of MiB");
  // A limit the process stays under changes nothing.
  pushplan::SolveOptions roomy{.solver = pushplan::Solver::Exact, .budget = 10};
  roomy.memory_limit_mib = uint64_t{1} << 40;
  EXPECT_EQ(solved(problem, roomy).reason, pushplan::NoPlanReason::BudgetSpent);
}

}  // namespace
