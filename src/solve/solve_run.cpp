#include "solve/solve_run.h"

#include <algorithm>
#include <chrono>

#include "fleet/fleet.h"
#include "main/run.h"

namespace {

using Clock = std::chrono::steady_clock;

std::optional<Clock::time_point> deadline_after(Clock::time_point start, std::optional<double> seconds) {
  if (!seconds) return std::nullopt;
  return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*seconds));
}

std::string exact_reason(const CoordinatorStats& stats, const PlanningProblem& problem, uint32_t budget) {
  switch (stats.end) {
    case CbsEnd::RootUnplanned: {
      if (auto proof = fleet_proof_of_no_plan(problem.tasks, problem.map)) return *proof;
      std::string why = "impossible, robot ";
      why.append(std::to_string(stats.unplanned_robot)).append(": it has no path even alone");
      return why;
    }
    case CbsEnd::OpenEmpty: return "impossible, every way of keeping the robots apart was tried";
    case CbsEnd::BudgetSpent:
      return std::string("the node budget of ").append(std::to_string(budget)).append(" was spent");
    case CbsEnd::TimeLimit: return "the time limit was reached";
    case CbsEnd::Solved: break;
  }
  return "";
}

void measure_plan(const std::vector<Path>& paths, SolveFigures& figures) {
  uint64_t sum = 0, longest = 0;
  for (const Path& path : paths) {
    sum += path.size();
    longest = std::max<uint64_t>(longest, path.size());
  }
  figures.sum_of_costs = sum;
  figures.makespan = longest == 0 ? 0 : longest - 1;
}

}  // namespace

SolveResult solve_document(std::string_view input_bytes, const SolveOptions& options, bool want_lower_bound,
                           const std::function<void(const std::string&)>& progress) {
  const Clock::time_point start = Clock::now();
  SolveResult result;
  result.figures.solver = options.solver == SolverKind::Exact ? "exact" : "fleet";
  auto read = read_problem(input_bytes);
  if (auto* failure = std::get_if<RunFailure>(&read)) {
    result.exit_status = EXIT_BAD_INPUT;
    result.diagnostic = "pushplan-solve: " + failure->description + "\n";
    result.figures.outcome = "bad input";
    result.figures.reason = failure->description;
    result.figures.wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
  }
  const PlanningProblem& problem = std::get<PlanningProblem>(read);
  result.figures.robots = problem.tasks.size();

  std::optional<std::vector<Path>> paths;
  std::string reason;
  if (problem.tasks.empty()) {
    paths = std::vector<Path>{};
  } else if (options.solver == SolverKind::Exact) {
    CoordinatorOptions chosen;
    if (options.budget) chosen.node_budget = static_cast<uint32_t>(*options.budget);
    chosen.deadline = deadline_after(start, options.time_limit);
    CoordinatorStats stats;
    paths = cbs_search(problem.tasks, problem.map, chosen, &stats);
    result.figures.nodes = stats.nodes_examined;
    result.figures.expansions = stats.planner.push_expansions + stats.planner.idle_expansions;
    if (!paths) reason = exact_reason(stats, problem, chosen.node_budget);
  } else {
    FleetOptions chosen;
    chosen.seed = options.seed;
    if (options.budget) chosen.attempts = *options.budget;
    chosen.deadline = deadline_after(start, options.time_limit.value_or(FLEET_DEFAULT_TIME_LIMIT));
    chosen.improve = options.improve;
    if (progress) {
      chosen.progress = [&](const FleetProgress& now) {
        std::string line = "pushplan-solve: ";
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        line.append(std::to_string(static_cast<int64_t>(elapsed))).append(" s, attempt ");
        line.append(std::to_string(now.attempts)).append(", ").append(std::to_string(now.planned));
        line.append(" of ").append(std::to_string(now.robots)).append(" robots planned, best sum of costs ");
        line.append(now.best_cost ? std::to_string(*now.best_cost) : "none").append("\n");
        progress(line);
      };
    }
    FleetAnswer answer = fleet_search(problem.tasks, problem.map, chosen);
    result.figures.nodes = answer.stats.attempts;
    result.figures.expansions = answer.stats.expansions;
    paths = std::move(answer.paths);
    reason = answer.reason;
  }
  if (paths) {
    measure_plan(*paths, result.figures);
    result.figures.outcome = "plan";
  } else {
    result.exit_status = EXIT_NO_PLAN;
    result.figures.outcome = "no plan";
    result.figures.reason = reason;
    result.diagnostic = "pushplan-solve: no plan: " + reason + "\n";
  }
  result.document = answer_document(std::move(paths));
  result.figures.wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (want_lower_bound) result.figures.lower_bound = fleet_lower_bound(problem.tasks, problem.map);
  return result;
}
