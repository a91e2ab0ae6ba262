/*
 * Runs a problem text through the exact planner or the fleet solver and brings both results into
 * one SolverAnswer. solve_problem passes fleet work to solve_with_fleet, and otherwise reads,
 * plans and renders the document itself. Input that cannot be read returns early as failed, with
 * only the diagnostic filled in.
 */
#include "campaign/solver_call.h"

#include "checker/figures.h"
#include "main/run.h"
#include "solve/solve_options.h"
#include "solve/solve_run.h"

namespace {

// The fleet solver through pushplan-solve's own run, with its default limits.
SolverAnswer solve_with_fleet(std::string_view problem) {
  SolveCommand options;
  options.solver = SolverKind::Fleet;
  options.quiet = true;
  const SolveResult result = solve_document(problem, options, BoundsWanted::Lone, {});
  SolverAnswer answer;
  if (result.exit_status == EXIT_BAD_INPUT) {
    answer.failed = true;
    answer.printed = result.diagnostic;
    return answer;
  }
  answer.printed = result.document + "\n";
  // Filled by position: nodes, push, idle, swept. The fleet solver's single expansion count goes
  // into the push place, and the last two stay 0. All four have the same type, so reordering
  // SolverCounters would mix them up without an error.
  answer.counters = {result.row.nodes.value_or(0), result.row.expansions.value_or(0), 0, 0};
  answer.lower_bound = result.row.lower_bound;
  answer.null_reason = result.row.reason;
  return answer;
}

}  // namespace

SolverAnswer solve_problem(Solver solver, std::string_view problem) {
  if (solver == Solver::Fleet) return solve_with_fleet(problem);
  SolverAnswer answer;
  auto read = read_problem(problem);
  if (auto* failure = std::get_if<RunFailure>(&read)) {
    answer.failed = true;
    answer.printed = render_failure(*failure);
    return answer;
  }
  const PlanningProblem& planning = std::get<PlanningProblem>(read);
  CoordinatorStats stats;
  answer.printed = answer_document(plan_problem(planning, &stats)) + "\n";
  answer.counters = {stats.nodes_examined, stats.planner.push_expansions, stats.planner.idle_expansions,
                     stats.planner.swept_states};
  // Without tasks there is nothing to pay for, so the bound is 0. If the lone path lengths are
  // missing, the bound stays unset, which the table shows as "-" and not as 0.
  if (planning.tasks.empty()) answer.lower_bound = 0;
  else if (stats.lone_path_lengths)
    answer.lower_bound = cost_of_path_lengths(*stats.lone_path_lengths, planning.tasks.size());
  // The search says why it ended; a search that spends its last node on an
  // empty open list has not spent its budget.
  switch (stats.end) {
    case CbsEnd::RootUnplanned: answer.null_reason = "a robot has no path on its own"; break;
    case CbsEnd::PackagesFrozen: answer.null_reason = "packages block each other for good"; break;
    case CbsEnd::BudgetSpent:
      answer.null_reason = "search budget of " + std::to_string(EXPANSION_LIMIT) + " nodes spent";
      break;
    case CbsEnd::OpenEmpty: answer.null_reason = "no constraint set left to try"; break;
    case CbsEnd::TimeLimit:
    case CbsEnd::Solved: break;
  }
  return answer;
}

// Matches exactly, with case. The names must agree with solver_name and with the hint in
// parse_bench_arguments.
std::optional<Solver> solver_named(std::string_view name) {
  if (name == "exact") return Solver::Exact;
  if (name == "fleet") return Solver::Fleet;
  return std::nullopt;
}

const char* solver_name(Solver solver) {
  switch (solver) {
    case Solver::Exact: return "exact";
    case Solver::Fleet: return "fleet";
  }
  return "exact";
}
