#include "campaign/solver_call.h"

#include "main/run.h"

SolverAnswer solve_problem(Solver solver, std::string_view problem) {
  (void)solver;  // the conflict-based search is the only solver so far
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
  if (planning.tasks.empty()) answer.path_length_bound = 0;
  else answer.path_length_bound = stats.lone_path_lengths;
  if (!answer.printed.starts_with("{\"results\":null")) return answer;
  if (!stats.lone_path_lengths) answer.null_reason = "a robot has no path on its own";
  else if (stats.nodes_examined >= EXPANSION_LIMIT)
    answer.null_reason = "search budget of " + std::to_string(EXPANSION_LIMIT) + " nodes spent";
  else answer.null_reason = "no constraint set left to try";
  return answer;
}

std::optional<Solver> solver_named(std::string_view name) {
  if (name == "exact") return Solver::Exact;
  return std::nullopt;
}

const char* solver_name(Solver solver) {
  switch (solver) {
    case Solver::Exact: return "exact";
  }
  return "exact";
}
