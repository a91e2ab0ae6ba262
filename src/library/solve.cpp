// Every call into a solver is made here: solve checks the options and the
// problem, hands them to the chosen solver and times it.
#include <chrono>
#include <cmath>
#include <string>

#include "coordinator/coordinator.h"
#include "library/conversion.h"
#include "main/run.h"
#include "planner/planner.h"
#include "pushplan/solve.h"

namespace pushplan {

namespace {

std::string robots_text(size_t count) { return std::to_string(count) + (count == 1 ? " robot" : " robots"); }

// The first robot that has no path even alone on the map; the search found
// that one at its root, so asking the planner again costs no more than the root did.
size_t robot_without_lone_path(const PlanningProblem& problem) {
  Planner planner;
  PlannerStats stats;
  for (size_t robot = 0; robot < problem.tasks.size(); ++robot)
    if (!plan_robot(planner, problem.map, problem.tasks[robot], {}, stats)) return robot;
  return problem.tasks.size();
}

// The exact solver: the executable's conflict-based search, with its fixed
// budget of EXPANSION_LIMIT examined constraint sets and no time limit.
std::variant<Answer, Error> solve_exact(const PlanningProblem& problem, const SolveOptions& options) {
  if (options.budget != EXPANSION_LIMIT)
    return Error{"the exact solver of this build examines " + std::to_string(EXPANSION_LIMIT) +
                 " constraint sets; a budget of " + std::to_string(options.budget) + " is not supported yet"};
  if (options.time_limit) return Error{"the exact solver of this build does not support a time limit yet"};

  Answer answer;
  if (problem.tasks.empty()) {
    answer.plan.emplace();
    answer.explanation = "no robots, so the plan is empty";
    return answer;
  }
  CoordinatorStats stats;
  auto paths = plan_problem(problem, &stats);
  answer.statistics.nodes_examined = stats.nodes_examined;
  answer.statistics.lone_path_lengths = stats.lone_path_lengths;
  answer.statistics.planner_calls = stats.planner.calls;
  answer.statistics.push_expansions = stats.planner.push_expansions;
  answer.statistics.idle_expansions = stats.planner.idle_expansions;
  answer.statistics.swept_states = stats.planner.swept_states;
  const std::string examined = std::to_string(stats.nodes_examined) + " examined constraint sets";
  if (paths) {
    answer.plan.emplace();
    uint64_t lengths = 0;
    for (const Path& path : *paths) {
      answer.plan->push_back(public_path(path));
      lengths += path.size();
    }
    answer.explanation = "a joint plan for " + robots_text(paths->size()) + ", sum of path lengths " +
                         std::to_string(lengths) + ", after " + examined;
  } else if (!stats.lone_path_lengths) {
    answer.reason = NoPlanReason::ProvenImpossible;
    answer.explanation = "robot " + std::to_string(robot_without_lone_path(problem)) +
                         " has no path even alone on the map, so no joint plan exists";
  } else if (stats.nodes_examined >= EXPANSION_LIMIT) {
    answer.reason = NoPlanReason::BudgetSpent;
    answer.explanation = "no joint plan within the budget of " + examined;
  } else {
    answer.reason = NoPlanReason::ProvenImpossible;
    answer.explanation = "every constraint set was examined (" + examined + ") and none gives a joint plan";
  }
  return answer;
}

}  // namespace

std::variant<Answer, Error> solve(const Problem& problem, const SolveOptions& options) {
  if (options.time_limit && !(std::isfinite(*options.time_limit) && *options.time_limit > 0))
    return Error{"the time limit must be a positive number of seconds"};
  auto planning = planning_problem(problem);
  if (auto* why = std::get_if<Error>(&planning)) return *why;

  const auto start = std::chrono::steady_clock::now();
  std::variant<Answer, Error> outcome;
  switch (options.solver) {
    case Solver::Exact: outcome = solve_exact(std::get<PlanningProblem>(planning), options); break;
    case Solver::Fleet: return Error{"the fleet solver is not available in this build"};
  }
  if (auto* answer = std::get_if<Answer>(&outcome))
    answer->statistics.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return outcome;
}

}  // namespace pushplan
