#include "campaign/solver_call.h"

#include "main/run.h"

SolverAnswer solve_problem(Solver solver, std::string_view problem) {
  (void)solver;  // the conflict-based search is the only solver so far
  SolverAnswer answer;
  SearchTrace trace;
  SearchStats stats;
  stats.trace = &trace;
  auto outcome = run_document(problem, &stats);
  if (auto* failure = std::get_if<RunFailure>(&outcome)) {
    answer.failed = true;
    answer.printed = render_failure(*failure);
    return answer;
  }
  answer.printed = std::get<std::string>(outcome) + "\n";
  answer.counters = {stats.nodes_examined, stats.push_expansions, stats.idle_expansions, stats.swept_states};
  // The root of the constraint tree plans every robot alone and optimally, so
  // its cost bounds the cost of every joint plan from below.
  if (!trace.examined.empty()) answer.path_length_bound = static_cast<uint32_t>(trace.examined.front().cost);
  if (!answer.printed.starts_with("{\"results\":null")) return answer;
  if (stats.nodes_examined == 0) answer.null_reason = "a robot has no path on its own";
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
