// The statistics row counts a plan as the checker does: for every planned
// instance of a suite, its sum of costs, sum of path lengths and makespan are
// the checker's summary of the very document written, and its lower bound,
// in the same unit, never exceeds the sum of costs.
#include <gtest/gtest.h>

#include <string>

#include "checker/plan_check.h"
#include "checker/plan_reader.h"
#include "checker/problem.h"
#include "solve/solve_run.h"
#include "support/process_runner.h"
#include "support/suite_problems.h"

namespace {

struct SolverCase {
  const char* name;
  SolverKind solver;
  uint64_t budget;
};

TEST(StatsFigures, RowFiguresAreTheCheckersSummaryOfThePlan) {
  // Budgets and no time limit, so that which instances are planned never depends on the machine's speed.
  const SolverCase cases[] = {{"exact", SolverKind::Exact, 5000}, {"fleet", SolverKind::Fleet, 20}};
  for (const SolverCase& c : cases) {
    size_t planned = 0;
    for (const auto& path : suite_problems("small")) {
      const std::string text = read_file(path.string());
      SolveCommand options;
      options.solver = c.solver;
      options.budget = c.budget;
      options.time_limit = 1e9;
      const SolveResult result = solve_document(text, options, BoundsWanted::LoneAndPairs, {});
      const StatsRow& row = result.row;
      if (result.exit_status != EXIT_PLAN) {
        EXPECT_FALSE(row.plan) << c.name << " " << path;
        continue;
      }
      ++planned;
      const auto problem = load_problem(text);
      const auto plan = read_plan(result.document);
      ASSERT_TRUE(std::holds_alternative<Problem>(problem) && std::holds_alternative<Output>(plan)) << path;
      ASSERT_TRUE(std::get<Output>(plan).results) << path;
      const auto verdict = check_plan(std::get<Problem>(problem), *std::get<Output>(plan).results);
      ASSERT_TRUE(std::holds_alternative<PlanSummary>(verdict)) << c.name << " " << path;
      const PlanSummary& summary = std::get<PlanSummary>(verdict);
      ASSERT_TRUE(row.plan) << path;
      EXPECT_EQ(row.robots, summary.robots) << path;
      EXPECT_EQ(row.plan->sum_of_costs, summary.sum_of_costs) << c.name << " " << path;
      EXPECT_EQ(row.plan->sum_of_path_lengths, summary.sum_of_path_lengths) << c.name << " " << path;
      EXPECT_EQ(row.plan->sum_of_path_lengths, summary.sum_of_costs + summary.robots) << path;
      EXPECT_EQ(row.plan->makespan, summary.makespan) << c.name << " " << path;
      ASSERT_TRUE(row.lower_bound) << path;
      EXPECT_LE(*row.lower_bound, summary.sum_of_costs) << c.name << " " << path;
    }
    EXPECT_GE(planned, 40u) << c.name;
  }
}

// A robot alone on a corridor has nothing to wait for: its plan costs exactly
// the bound, so the bound cannot be off by the start step.
TEST(StatsFigures, LowerBoundOfALoneRobotIsItsCost) {
  const std::string corridor =
      R"({"grid":[[".",".",".",".","."]],"tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,4]}]})";
  for (const SolverKind solver : {SolverKind::Exact, SolverKind::Fleet}) {
    SolveCommand options;
    options.solver = solver;
    options.time_limit = 1e9;
    const SolveResult result = solve_document(corridor, options, BoundsWanted::LoneAndPairs, {});
    ASSERT_EQ(result.exit_status, EXIT_PLAN) << result.diagnostic;
    ASSERT_TRUE(result.row.plan);
    EXPECT_EQ(result.row.plan->sum_of_costs, 3u);
    EXPECT_EQ(result.row.plan->sum_of_path_lengths, 4u);
    EXPECT_EQ(result.row.plan->makespan, 3u);
    EXPECT_EQ(result.row.lower_bound, 3u);
  }
}

}  // namespace
