/*
 * Takes the bytes of a problem document through parsing, solving and writing the answer, and fills
 * the statistics row on the way. Refused input, a missing plan and a solver fault come back in the
 * SolveResult as a status with a diagnostic, and opening or writing files is left to the caller.
 * Lower bounds come last, since they may spend only what the solve left of the time limit. Path
 * length totals go through cost_of_path_lengths with the robot count to become sums of costs.
 */
#include "solve/solve_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <variant>

#include "checker/figures.h"
#include "pushplan/pushplan.h"

namespace {

using Clock = std::chrono::steady_clock;

// Just the size of each path is passed on; an empty list gives the figures as they start out.
PlanFigures measure_plan(const std::vector<pushplan::RobotPath>& paths) {
  PlanFigures figures;
  for (const pushplan::RobotPath& path : paths) add_path(figures, path.size());
  return figures;
}

// The library's options for the command line's: what the command line leaves
// out is the solver's default.
pushplan::SolveOptions library_options(const SolveCommand& options) {
  pushplan::SolveOptions chosen = pushplan::solver_defaults(
      options.solver == SolverKind::Exact   ? pushplan::Solver::Exact
      : options.solver == SolverKind::Fleet ? pushplan::Solver::Fleet
                                            : pushplan::Solver::Optimal);
  if (options.suboptimality) chosen.suboptimality = *options.suboptimality;
  // These three are copied even when the command line left them out, so a run without --seed hands
  // over 0 whatever the library's default is.
  chosen.seed = options.seed;
  chosen.improve = options.improve;
  chosen.iterations = options.iterations;
  // Unlike the budget and the time limit below, an absent memory limit does not keep the library's
  // default: it becomes half of the machine's memory.
  chosen.memory_limit_mib = options.memory_limit_mib.value_or(default_memory_limit_mib());
  if (options.budget) chosen.budget = *options.budget;
  if (options.time_limit) chosen.time_limit = options.time_limit;
  return chosen;
}

}  // namespace

// The fields that are present choose the wording, and the lowest bound is tested first. Seconds
// are cut, not rounded: 12.9 is shown as 12 s.
std::string progress_line(double seconds, const pushplan::Progress& now) {
  std::string line = "pushplan-solve: " + std::to_string(static_cast<int64_t>(seconds)) + " s, ";
  if (now.lowest_path_lengths) {
    // The exact search has every robot planned in every set it examines; what
    // it learns is how cheap a plan can still be.
    line += std::to_string(now.attempts) + " constraint sets examined, " + std::to_string(now.robots) +
            " robots, no plan cheaper than a sum of costs of " +
            std::to_string(cost_of_path_lengths(*now.lowest_path_lengths, now.robots));
  } else if (now.accepted) {
    // The presence of `accepted` marks an improving run, not its value, so a run with 0 accepted
    // so far is still reported here.
    line += "improving: " + std::to_string(now.attempts) + " neighbourhoods tried, " + std::to_string(*now.accepted) +
            " accepted, " + std::to_string(now.robots) + " robots, best sum of costs " +
            (now.best_path_lengths ? std::to_string(cost_of_path_lengths(*now.best_path_lengths, now.robots)) : "none");
  } else {
    line += "attempt " + std::to_string(now.attempts) + ", " + std::to_string(now.planned) + " of " +
            std::to_string(now.robots) + " robots planned, best sum of costs " +
            (now.best_path_lengths ? std::to_string(cost_of_path_lengths(*now.best_path_lengths, now.robots)) : "none");
  }
  return line + "\n";
}

std::string improvement_csv(const std::vector<pushplan::ImprovementPoint>& points, uint64_t robots) {
  std::string text = "seconds,iteration,best_sum_of_costs\n";
  for (const pushplan::ImprovementPoint& point : points) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", point.seconds);
    text += seconds;
    text += ",";
    text += std::to_string(point.iteration);
    text += ",";
    text += std::to_string(cost_of_path_lengths(point.path_lengths, robots));
    text += "\n";
  }
  return text;
}

SolveResult solve_document(std::string_view input_bytes, const SolveCommand& options, BoundsWanted bounds,
                           const std::function<void(const std::string&)>& progress) {
  const Clock::time_point start = Clock::now();
  SolveResult result;
  result.row.solver = solver_name(options.solver);
  // Returns a copy of the result as filled so far: a document that cannot be read leaves the robot
  // count unset, while one that solve refuses carries it. The answer document stays unwritten, and
  // main skips the answer for this status.
  auto bad_input = [&](const std::string& description) {
    result.exit_status = EXIT_BAD_INPUT;
    result.diagnostic = "pushplan-solve: " + description + "\n";
    result.row.outcome = "bad input";
    result.row.reason = description;
    result.row.wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
  };
  auto read = pushplan::read_problem(input_bytes);
  if (auto* failure = std::get_if<pushplan::Error>(&read)) return bad_input(failure->description);
  const pushplan::Problem& problem = std::get<pushplan::Problem>(read);
  result.row.robots = problem.tasks.size();

  pushplan::SolveOptions chosen = library_options(options);
  if (progress) {
    // The lambda holds references to `progress` and `start`, which both outlive the call to solve
    // below.
    chosen.progress = [&](const pushplan::Progress& now) {
      progress(progress_line(std::chrono::duration<double>(Clock::now() - start).count(), now));
    };
  }
  // Taken after parsing, so that reading the document does not count against the time left for the
  // bounds. The row's wall time counts from `start` instead.
  const Clock::time_point solve_start = Clock::now();
  auto solved = pushplan::solve(problem, chosen);
  if (auto* failure = std::get_if<pushplan::Error>(&solved)) return bad_input(failure->description);
  const pushplan::Answer& answer = std::get<pushplan::Answer>(solved);
  result.row.nodes = answer.statistics.nodes_examined;
  result.row.expansions = answer.statistics.push_expansions + answer.statistics.idle_expansions;
  const pushplan::Statistics& figures = answer.statistics;
  if (figures.first_path_lengths)
    result.row.first_sum_of_costs = cost_of_path_lengths(*figures.first_path_lengths, problem.tasks.size());
  result.row.best_seconds = figures.best_seconds;
  result.row.neighbourhoods = figures.neighbourhoods;
  result.row.accepted = figures.accepted;
  if (options.progress_path) result.progress_csv = improvement_csv(figures.improvement, problem.tasks.size());
  // With a plan, the exit status and the diagnostic keep the values SolveResult starts with.
  if (answer.plan) {
    result.row.plan = measure_plan(*answer.plan);
    result.row.outcome = "plan";
  } else if (answer.reason == pushplan::NoPlanReason::SolverFault) {
    result.exit_status = EXIT_SOLVER_FAULT;
    result.row.outcome = "solver fault";
    result.row.reason = answer.explanation;
    result.diagnostic =
        "pushplan-solve: internal fault, please report it with the problem: " + answer.explanation + "\n";
  } else {
    // A memory limit has the same outcome in the row as any other missing plan; the exit status
    // and the reason tell it apart.
    result.exit_status = answer.reason == pushplan::NoPlanReason::MemoryLimit ? EXIT_MEMORY_LIMIT : EXIT_NO_PLAN;
    result.row.outcome = "no plan";
    result.row.reason = answer.explanation;
    result.diagnostic = "pushplan-solve: no plan: " + answer.explanation + "\n";
  }
  // Written for a fault and a missing plan as well, since main writes the answer for each status
  // but bad input.
  result.document = pushplan::write_answer(answer);
  // The bound is part of the run, so it gets its share of what is left of
  // the time limit and is left out when that runs out first.
  // The optimal solver's bound is the one its search proved.
  if (bounds != BoundsWanted::None && answer.statistics.proven_lower_bound) {
    // Here the pairs bound stays unset, even when both were wanted.
    result.row.lower_bound = *answer.statistics.proven_lower_bound;
  } else if (bounds != BoundsWanted::None && figures.lone_path_lengths && figures.pair_path_lengths) {
    // An improving run measured both before it improved.
    result.row.lower_bound = cost_of_path_lengths(*figures.lone_path_lengths, problem.tasks.size());
    if (bounds == BoundsWanted::LoneAndPairs)
      result.row.lower_bound_pairs = cost_of_path_lengths(*figures.pair_path_lengths, problem.tasks.size());
  } else if (bounds != BoundsWanted::None) {
    std::optional<double> left;
    // With a limit of 10 s and 4 s used, 6 s are divided by BOUNDS_TIME_SHARE. With 12 s used the
    // rest would be -2, so it is raised to 1e-9 to stay positive. Without a limit `left` stays
    // empty.
    if (chosen.time_limit)
      left = std::max(1e-9, *chosen.time_limit - std::chrono::duration<double>(Clock::now() - solve_start).count()) /
             pushplan::BOUNDS_TIME_SHARE;
    if (bounds == BoundsWanted::Lone) {
      auto lone = pushplan::lone_lower_bound(problem, left);
      if (auto* value = std::get_if<uint64_t>(&lone))
        result.row.lower_bound = cost_of_path_lengths(*value, problem.tasks.size());
    } else {
      auto both = pushplan::pair_lower_bounds(problem, left);
      // When the bounds are not had, the row's fields stay empty and the exit status of the solve
      // is unchanged.
      if (auto* value = std::get_if<pushplan::LowerBounds>(&both)) {
        result.row.lower_bound = cost_of_path_lengths(value->lone, problem.tasks.size());
        result.row.lower_bound_pairs = cost_of_path_lengths(value->pairs, problem.tasks.size());
      }
    }
  }
  // Set last, so the wall time includes the work on the bounds.
  result.row.wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}
