// An improving run's statistics row: the improvement would otherwise use the
// whole time limit, so both lower bounds are measured before it and the row
// gives them, the very bounds pair_lower_bounds finds, however long it improves.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "pushplan/pushplan.h"
#include "solve/solve_run.h"
#include "support/process_runner.h"

namespace {

// Takes one fleet problem and gets its two lower bounds three ways: from pair_lower_bounds, from a
// library solve that improves, and from solve_document with the same settings. The library's
// figures are sums of path lengths and must equal the direct bounds as they stand. The row holds
// sums of costs, so there the known bounds are first reduced by one for each robot.
TEST(ImproveRow, GivesBothBoundsMeasuredBeforeImproving) {
  const std::string text =
      read_file(std::string(PUSHPLAN_SHARED_DIR) + "/bench/suites/fleet/random-32-32-10_r40_p80_s800.json");
  const auto read = pushplan::read_problem(text);
  ASSERT_TRUE(std::holds_alternative<pushplan::Problem>(read));
  const pushplan::Problem& problem = std::get<pushplan::Problem>(read);
  const auto bounds = pushplan::pair_lower_bounds(problem);
  ASSERT_TRUE(std::holds_alternative<pushplan::LowerBounds>(bounds));
  const pushplan::LowerBounds& known = std::get<pushplan::LowerBounds>(bounds);
  const uint64_t robots = problem.tasks.size();

  pushplan::SolveOptions library = pushplan::solver_defaults(pushplan::Solver::Fleet);
  library.improve = true;
  // The 60 iterations are meant to end the run; the time limit is set far out of reach so that a
  // slow machine still does the same work.
  library.iterations = 60;
  library.time_limit = 1e9;
  const auto solved = pushplan::solve(problem, library);
  ASSERT_TRUE(std::holds_alternative<pushplan::Answer>(solved));
  const pushplan::Statistics& figures = std::get<pushplan::Answer>(solved).statistics;
  EXPECT_EQ(figures.lone_path_lengths, known.lone);
  EXPECT_EQ(figures.pair_path_lengths, known.pairs);

  SolveCommand options;
  options.solver = SolverKind::Fleet;
  options.improve = true;
  options.iterations = 60;
  options.time_limit = 1e9;
  const SolveResult result = solve_document(text, options, BoundsWanted::LoneAndPairs, {});
  ASSERT_EQ(result.exit_status, EXIT_PLAN) << result.diagnostic;
  const StatsRow& row = result.row;
  // The optional columns are dereferenced below, so an empty one has to stop the test here.
  ASSERT_TRUE(row.plan && row.lower_bound && row.lower_bound_pairs && row.first_sum_of_costs);
  EXPECT_EQ(*row.lower_bound, known.lone - robots);
  EXPECT_EQ(*row.lower_bound_pairs, known.pairs - robots);
  // The figures must rise in this order: simple bound, pairs' bound, final plan, first plan.
  EXPECT_LE(*row.lower_bound, *row.lower_bound_pairs);
  EXPECT_LE(*row.lower_bound_pairs, row.plan->sum_of_costs);
  EXPECT_LE(row.plan->sum_of_costs, *row.first_sum_of_costs);
}

}  // namespace
