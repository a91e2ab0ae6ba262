// Every call into a solver is made here: solve checks the options and the
// problem, hands them to the chosen solver and times it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>

#include "coordinator/coordinator.h"
#include "coordinator/frozen_packages.h"
#include "fleet/fleet.h"
#include "improve/improve.h"
#include "improve/pair_bound.h"
#include "library/conversion.h"
#include "library/solve_watch.h"
#include "main/run.h"
#include "optimal/optimal.h"
#include "pushplan/check.h"
#include "pushplan/solve.h"

namespace pushplan {

namespace {

std::string robots_text(size_t count) { return std::to_string(count) + (count == 1 ? " robot" : " robots"); }

// A limit this long is no limit: the steady clock counts nanoseconds in 64
// bits, so a few hundred years past now it cannot say the time at all.
constexpr double LONGEST_LIMIT_SECONDS = 1e9;

// No value means no deadline, whether no limit was given or it is too long for the clock. The
// limit counts from `start`, which the public functions take on entry, so converting and checking
// the problem uses up part of it.
std::optional<std::chrono::steady_clock::time_point> deadline_of(std::chrono::steady_clock::time_point start,
                                                                 std::optional<double> seconds) {
  if (!seconds || *seconds >= LONGEST_LIMIT_SECONDS) return std::nullopt;
  return start +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(*seconds));
}

// The value must be small enough for the clock's ticks; solve refuses a progress interval outside
// 0 to 1000000 seconds before any solver gets here.
std::chrono::steady_clock::duration interval_of(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// Puts the plan in its public form and replaces the explanation; `after` tells the work it took.
// Lengths count the entries of each path: paths of 4 and 6 entries give "a joint plan for 2
// robots, sum of path lengths 10, after ...".
void keep_plan(Answer& answer, const std::vector<Path>& paths, const std::string& after) {
  answer.plan.emplace();
  uint64_t lengths = 0;
  for (const Path& path : paths) {
    answer.plan->push_back(public_path(path));
    lengths += path.size();
  }
  answer.explanation = "a joint plan for " + robots_text(paths.size()) + ", sum of path lengths " +
                       std::to_string(lengths) + ", after " + after;
}

std::string frozen_explanation(AgentId robot) {
  return "impossible, robot " + std::to_string(robot) + ": " + FROZEN_PACKAGE_REASON;
}

// The exact solver: the executable's conflict-based search, bounded by the
// options' budget of examined constraint sets and time limit.
Answer solve_exact(const PlanningProblem& problem, const SolveOptions& options,
                   std::chrono::steady_clock::time_point start, const std::atomic<bool>* stop) {
  CoordinatorOptions chosen;
  // The search counts its budget in 32 bits, so a larger one is held at the maximum; a plain cast
  // would turn 2^32 + 5 into 5.
  chosen.node_budget = static_cast<uint32_t>(std::min<uint64_t>(options.budget, UINT32_MAX));
  chosen.deadline = deadline_of(start, options.time_limit);
  chosen.stop = stop;
  if (options.progress) {
    const size_t robots = problem.tasks.size();
    chosen.progress_every = interval_of(options.progress_every);
    // The callback keeps a reference to the options, which belong to the caller of solve and so
    // outlive `chosen`. The robot count is a local and is copied.
    chosen.progress = [&options, robots](const CoordinatorProgress& now) {
      // This search plans for all robots at once, so `planned` is the full count in each report
      // and only the attempts and the lowest cost tell of progress.
      Progress progress{.attempts = now.nodes_examined, .planned = robots, .robots = robots};
      progress.lowest_path_lengths = static_cast<uint64_t>(now.lowest_cost);
      options.progress(progress);
    };
  }
  CoordinatorStats stats;
  auto paths = cbs_search(problem.tasks, problem.map, chosen, &stats);
  Answer answer;
  // The figures are copied before the result is looked at, so an answer without a plan carries
  // them too.
  answer.statistics.nodes_examined = stats.nodes_examined;
  answer.statistics.lone_path_lengths = stats.lone_path_lengths;
  answer.statistics.planner_calls = stats.planner.calls;
  answer.statistics.layered_answers = stats.answers_layered;
  answer.statistics.push_expansions = stats.planner.push_expansions;
  answer.statistics.idle_expansions = stats.planner.idle_expansions;
  answer.statistics.swept_states = stats.planner.swept_states;
  const std::string examined = std::to_string(stats.nodes_examined) + " examined constraint sets";
  if (paths) {
    keep_plan(answer, *paths, examined);
    return answer;
  }
  // A stop through the watch has no case of its own here: solve sets that reason afterwards with
  // stopped_by_watch.
  switch (stats.end) {
    case CbsEnd::RootUnplanned: {
      answer.reason = NoPlanReason::ProvenImpossible;
      // The proof is asked for first because it words the reason itself; without one, the
      // explanation names the robot the search could not plan.
      if (auto proof = fleet_proof_of_no_plan(problem.tasks, problem.map)) {
        answer.explanation = *proof;
      } else {
        const AgentId robot = stats.unplanned_robot;
        answer.explanation = "impossible, robot " + std::to_string(robot) + ": it has no path even alone";
      }
      break;
    }
    case CbsEnd::PackagesFrozen:
      answer.reason = NoPlanReason::ProvenImpossible;
      answer.explanation = frozen_explanation(stats.unplanned_robot);
      break;
    case CbsEnd::BudgetSpent:
      answer.reason = NoPlanReason::BudgetSpent;
      // The number shown is the budget the search ran with, after the cut to 32 bits.
      answer.explanation = "the node budget of " + std::to_string(chosen.node_budget) + " was spent";
      break;
    case CbsEnd::TimeLimit:
      answer.reason = NoPlanReason::TimeLimit;
      answer.explanation = "the time limit was reached";
      break;
    case CbsEnd::OpenEmpty:
    case CbsEnd::Solved:
      // With no constraint set left to examine, the search ended by itself and not at a limit, so
      // the result is a proof.
      answer.reason = NoPlanReason::ProvenImpossible;
      answer.explanation = "impossible, every way of keeping the robots apart was tried";
      break;
  }
  return answer;
}

// The fleet's first plan made cheaper until the time limit or the options'
// iterations: the answer's paths and figures become the improvement's.
std::string improve_fleet_plan(const PlanningProblem& problem, const SolveOptions& options,
                               std::chrono::steady_clock::time_point start, const std::atomic<bool>* stop,
                               std::vector<Path>& paths, Statistics& statistics) {
  ImproveOptions chosen;
  chosen.seed = options.seed;
  chosen.iterations = options.iterations;
  chosen.deadline = deadline_of(start, options.time_limit);
  chosen.stop = stop;
  if (options.progress) {
    chosen.progress_every = interval_of(options.progress_every);
    chosen.progress = [&options](const ImproveProgress& now) {
      options.progress(Progress{.attempts = now.iterations,
                                .planned = now.robots,
                                .robots = now.robots,
                                .best_path_lengths = now.best_path_lengths,
                                .accepted = now.accepted});
    };
  }
  // The bounds come first, as the improvement would otherwise spend all the
  // time and leave none for them, on a share of what is left; a plan at the
  // pairs' bound is optimal, so the improvement ends there.
  const auto bounds_start = std::chrono::steady_clock::now();
  // Without a deadline the bounds have none either, and one already passed is handed on as it is.
  // Otherwise they get the time left divided by BOUNDS_TIME_SHARE: with 8 seconds left, a divisor
  // of 4 would give them 2. What they do not use stays with the improvement, whose own deadline is
  // unchanged.
  std::optional<std::chrono::steady_clock::time_point> bounds_deadline = chosen.deadline;
  if (chosen.deadline && *chosen.deadline > bounds_start)
    bounds_deadline = bounds_start + (*chosen.deadline - bounds_start) / BOUNDS_TIME_SHARE;
  // When no bound is known in time, the improvement still runs, only without a length at which it
  // could end early.
  if (auto bound = pair_lower_bound(problem.tasks, problem.map, bounds_deadline, stop)) {
    statistics.lone_path_lengths = bound->lone;
    statistics.pair_path_lengths = bound->pairs;
    chosen.least_path_lengths = bound->pairs;
  }
  // The improvement counts its seconds from its own start, so the time used up to here is added to
  // put them on the clock of the whole call. If it begins at 2.0 seconds and finds its best plan
  // 1.5 seconds later, best_seconds is 3.5.
  const double begun = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ImproveAnswer improved = improve_plan(problem.tasks, problem.map, paths, chosen);
  // This writes through the caller's reference, so solve_fleet goes on to keep the improved plan
  // and not the first one.
  paths = std::move(improved.paths);
  const ImproveStats& stats = improved.stats;
  // Added rather than set, as solve_fleet has already stored the expansions of the first search
  // here.
  statistics.push_expansions += stats.expansions;
  statistics.first_path_lengths = stats.first_path_lengths;
  statistics.best_seconds = begun + stats.best_seconds;
  statistics.neighbourhoods = stats.iterations;
  statistics.accepted = stats.accepted;
  for (const ImprovePoint& point : stats.curve)
    statistics.improvement.push_back({begun + point.seconds, point.iteration, point.path_lengths});
  // The words continue the count of orders in the explanation: "120 orders tried, improved from a
  // sum of path lengths of 900 by 35 of 400 groups replanned".
  std::string words = ", improved from a sum of path lengths of ";
  words += std::to_string(stats.first_path_lengths);
  words += " by ";
  words += std::to_string(stats.accepted);
  words += " of ";
  words += std::to_string(stats.iterations);
  words += " groups replanned";
  return words;
}

// The fleet solver: prioritized planning with repairs, bounded by the
// options' budget of orders tried and time limit.
Answer solve_fleet(const PlanningProblem& problem, const SolveOptions& options,
                   std::chrono::steady_clock::time_point start, const std::atomic<bool>* stop) {
  FleetOptions chosen;
  chosen.seed = options.seed;
  chosen.attempts = options.budget;
  chosen.deadline = deadline_of(start, options.time_limit);
  chosen.stop = stop;
  if (options.progress) {
    chosen.progress_every = interval_of(options.progress_every);
    chosen.progress = [&options](const FleetProgress& now) {
      options.progress(Progress{.attempts = now.attempts, .planned = now.planned, .robots = now.robots});
    };
  }
  Answer answer;
  FleetAnswer found = fleet_search(problem.tasks, problem.map, chosen);
  // These figures must be stored before improve_fleet_plan runs, since it adds its own expansions
  // to them.
  answer.statistics.nodes_examined = found.stats.attempts;
  answer.statistics.push_expansions = found.stats.expansions;
  std::string tried = std::to_string(found.stats.attempts) + " orders tried";
  if (found.paths) {
    // The improvement starts from a finished plan, so it runs only when the search found one, and
    // it shares the deadline counted from the same start.
    if (options.improve) tried += improve_fleet_plan(problem, options, start, stop, *found.paths, answer.statistics);
    keep_plan(answer, *found.paths, tried);
    return answer;
  }
  switch (found.outcome) {
    case FleetOutcome::Impossible: answer.reason = NoPlanReason::ProvenImpossible; break;
    case FleetOutcome::TimeLimit: answer.reason = NoPlanReason::TimeLimit; break;
    case FleetOutcome::Stopped: answer.reason = NoPlanReason::Stopped; break;
    case FleetOutcome::AttemptsSpent:
    case FleetOutcome::Plan: answer.reason = NoPlanReason::BudgetSpent; break;
  }
  // The fleet search words its own reason, so only the kind of ending is translated above.
  answer.explanation = found.reason;
  return answer;
}

// The optimal solver: conflict-based search for the lowest sum of costs, or
// within the suboptimality of it, bounded by the budget of examined sets and
// the time limit; its answer carries the proven lower bound.
Answer solve_optimal(const PlanningProblem& problem, const SolveOptions& options,
                     std::chrono::steady_clock::time_point start, const std::atomic<bool>* stop) {
  OptimalOptions chosen;
  chosen.suboptimality = options.suboptimality;
  chosen.node_budget = options.budget;
  chosen.deadline = deadline_of(start, options.time_limit);
  chosen.stop = stop;
  if (options.progress) {
    const size_t robots = problem.tasks.size();
    chosen.progress_every = interval_of(options.progress_every);
    chosen.progress = [&options, robots](const OptimalProgress& now) {
      Progress progress{.attempts = now.nodes_examined, .planned = robots, .robots = robots};
      // The solver's bound is on the sum of costs, which counts one less per robot than the path
      // lengths do. Adding the robots converts it: a bound of 20 for 3 robots is 23 in path
      // lengths.
      progress.lowest_path_lengths = now.lower_bound + robots;
      options.progress(progress);
    };
  }
  OptimalAnswer found = optimal_search(problem.tasks, problem.map, chosen);
  Answer answer;
  answer.statistics.nodes_examined = found.stats.nodes_examined;
  answer.statistics.planner_calls = found.stats.low_level_calls;
  answer.statistics.push_expansions = found.stats.expansions;
  answer.statistics.proven_lower_bound = found.lower_bound;
  const std::string examined = std::to_string(found.stats.nodes_examined) + " examined constraint sets";
  if (found.paths) {
    keep_plan(answer, *found.paths, examined);
    // The plan is called optimal only when the proven bound equals its cost. Otherwise both
    // numbers are shown, with 0 for a missing bound, which no sum of costs goes below.
    answer.explanation += found.lower_bound && *found.lower_bound == found.cost
                              ? ", sum of costs " + std::to_string(found.cost) + ", optimal"
                              : ", sum of costs " + std::to_string(found.cost) + ", lower bound " +
                                    std::to_string(found.lower_bound.value_or(0));
    return answer;
  }
  switch (found.outcome) {
    case OptimalOutcome::Impossible: answer.reason = NoPlanReason::ProvenImpossible; break;
    case OptimalOutcome::TimeLimit: answer.reason = NoPlanReason::TimeLimit; break;
    case OptimalOutcome::Stopped: answer.reason = NoPlanReason::Stopped; break;
    case OptimalOutcome::BudgetSpent:
    case OptimalOutcome::Plan: answer.reason = NoPlanReason::BudgetSpent; break;
  }
  answer.explanation = found.reason;
  // A bound proven before the search ended holds without a plan too, so it is added to the reason.
  if (found.lower_bound) answer.explanation += ", no plan below a sum of costs of " + std::to_string(*found.lower_bound);
  return answer;
}

std::string cell_words(const Cell& cell) {
  std::string words = "(";
  words += std::to_string(cell.row);
  words += ", ";
  words += std::to_string(cell.column);
  words += ")";
  return words;
}

// Adds a plain "s" for any count but 1: "1 row", "3 rows", "0 rows". `thing` must be a word that
// forms its plural that way.
std::string counted(int32_t count, const char* thing) {
  std::string words = std::to_string(count);
  words += " ";
  words += thing;
  if (count != 1) words += "s";
  return words;
}

// Why a robot or package cannot stand where its task starts it: off the map,
// on a blocked cell, or on a cell another body (robot or package) already
// holds. Bodies are looked at robot by robot, each robot before its package,
// and the first that cannot stand is named.
std::optional<std::string> bad_start(const PlanningProblem& problem) {
  const CellMap& map = problem.map;
  auto body_name = [](size_t robot, bool package) {
    return package ? "the package of robot " + std::to_string(robot) : "robot " + std::to_string(robot);
  };
  // From a cell's key to the first body found on it: the robot's number, and whether the body is
  // its package.
  std::unordered_map<int64_t, std::pair<size_t, bool>> holder;
  holder.reserve(problem.tasks.size() * 2);
  for (size_t robot = 0; robot < problem.tasks.size(); ++robot) {
    const ::Task& task = problem.tasks[robot];
    // The robot is entered before its package, so a package on its own robot's cell is named as
    // the one that cannot stand there.
    for (const bool package : {false, true}) {
      if (package && !task.package) continue;
      const ::Cell cell = package ? *task.package : task.start;
      const Cell shown{cell.row, cell.column};
      const std::string name = body_name(robot, package);
      // The map test must come before the key is made, as keys are unique only on the map: with a
      // width of 5, (0, 5) and (1, 0) would both give 5.
      if (!on_map(map, cell))
        return name + " starts at " + cell_words(shown) + ", which is off the map of " + counted(map.height, "row") +
               " and " + counted(map.width, "column");
      if (!is_free(map, cell)) return name + " starts on the blocked cell " + cell_words(shown);
      // The row is widened before the multiplication, so a large map cannot overflow 32 bits.
      const int64_t key = static_cast<int64_t>(cell.row) * map.width + cell.column;
      // emplace leaves an entry that is already there untouched and returns it, so on a clash `at`
      // names the body that came first.
      const auto [at, fresh] = holder.emplace(key, std::pair{robot, package});
      if (!fresh)
        return name + " starts on " + cell_words(shown) + ", where " + body_name(at->second.first, at->second.second) +
               " starts";
    }
  }
  return std::nullopt;
}

// A plan that breaks a rule is never an answer: the solver has a fault,
// which the answer describes in the checker's words.
void check_answer(const Problem& problem, Answer& answer, const char* solver) {
  if (!answer.plan) return;
  // The check takes the public problem and the public paths, the same ones the caller gets, so it
  // also covers the step that turned the solver's paths into them.
  auto verdict = check_plan(problem, answer.plan);
  const Verdict* checked = std::get_if<Verdict>(&verdict);
  if (checked && checked->kind == VerdictKind::Valid) return;
  answer.plan.reset();
  answer.reason = NoPlanReason::SolverFault;
  std::string explanation = "the ";
  explanation += solver;
  explanation += " solver's plan failed the plan check (";
  // There is no verdict only when the check refused the problem itself; the error's words then
  // take its place.
  explanation += checked ? checked->line : std::get<Error>(verdict).description;
  explanation += ")";
  answer.explanation = std::move(explanation);
}

// Gives the watch's cause as the reason a search ended. The solvers get one flag for both the
// caller's stop and the memory limit, so their own reason cannot tell the two apart. A plan or a
// proof of impossibility reached before the stop still stands.
void stopped_by_watch(Answer& answer, WatchCause cause, const SolveOptions& options) {
  if (answer.plan || answer.reason == NoPlanReason::ProvenImpossible || cause == WatchCause::None) return;
  if (cause == WatchCause::Memory) {
    answer.reason = NoPlanReason::MemoryLimit;
    answer.explanation = "the memory limit of " + std::to_string(*options.memory_limit_mib) + " MiB was reached";
  } else {
    answer.reason = NoPlanReason::Stopped;
    answer.explanation = "the search was stopped";
  }
}

}  // namespace

// The exact solver keeps the defaults of SolveOptions; the other two get their own budget and time
// limit. These are only starting values, and solve uses whatever the options hold when it is
// called.
SolveOptions solver_defaults(Solver solver) {
  SolveOptions options;
  options.solver = solver;
  if (solver == Solver::Fleet) {
    options.budget = 10000;
    // Its searches look at the clock every few thousand expansions and a run
    // also reads and writes its documents, so this leaves half a second of the
    // ten a run answers within.
    options.time_limit = 9.5;
  }
  if (solver == Solver::Optimal) {
    // Its search ends by the clock, not by a count of sets.
    options.budget = UINT64_MAX;
    options.time_limit = 60;
  }
  return options;
}

// Bad options or a bad problem give an Error, while a search that ends without a plan, even for
// lack of memory, gives an Answer with a reason. The clock is read first, so the time limit and
// the reported seconds cover the checks and the conversion as well as the search.
std::variant<Answer, Error> solve(const Problem& problem, const SolveOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  // The negated test also refuses NaN, for which every comparison is false.
  if (options.time_limit && !(*options.time_limit > 0))
    return Error{"the time limit must be a positive number of seconds"};
  if (!(std::isfinite(options.progress_every) && options.progress_every >= 0 && options.progress_every <= 1e6))
    return Error{"the progress interval must be a number of seconds from 0 to 1000000"};
  if (!(std::isfinite(options.suboptimality) && options.suboptimality >= 1 && options.suboptimality <= 1e6))
    return Error{"the suboptimality must be a number from 1 to 1000000"};
  // The other solvers do not read this option, so a value other than 1 is refused rather than
  // silently ignored.
  if (options.suboptimality != 1 && options.solver != Solver::Optimal)
    return Error{"the suboptimality applies to the optimal solver only"};
  if (options.memory_limit_mib && *options.memory_limit_mib == 0)
    return Error{"the memory limit must be a positive number of MiB"};
  std::variant<Answer, Error> outcome;
  // Declared outside the try block, so that the handler can end the watch and its cause can still
  // be asked for afterwards.
  SolveWatch watch;
  try {
    auto planning = planning_problem(problem);
    if (auto* why = std::get_if<Error>(&planning)) return *why;
    const PlanningProblem& tasks = std::get<PlanningProblem>(planning);
    // After this each robot and package starts on the map, on a free cell and on one of its own.
    if (auto why = bad_start(tasks)) return Error{*why};

    const std::atomic<bool>* stop = start_watch(watch, options.stop, options.memory_limit_mib);
    // The map is left empty when there are no tasks, so no solver is run on it; the answer is a
    // plan with no paths, not a missing plan.
    if (tasks.tasks.empty()) {
      Answer answer;
      answer.plan.emplace();
      answer.explanation = "no robots, so the plan is empty";
      outcome = answer;
    } else if (options.solver == Solver::Optimal) {
      Answer answer = solve_optimal(tasks, options, start, stop);
      // The watch covers the search alone and is ended before the plan check, which runs without
      // looking at the stop flag.
      end_watch(watch);
      check_answer(problem, answer, "optimal");
      outcome = std::move(answer);
    } else if (options.solver == Solver::Exact) {
      outcome = solve_exact(tasks, options, start, stop);
    } else {
      Answer answer = solve_fleet(tasks, options, start, stop);
      end_watch(watch);
      check_answer(problem, answer, "fleet");
      outcome = std::move(answer);
    }
    // The optimal and fleet branches have ended the watch already, so end_watch must allow a
    // second call; for the other branches this is the first.
    end_watch(watch);
  } catch (const std::bad_alloc&) {
    // Everything the solver held is given back on the way here, so the answer can still be made.
    end_watch(watch);
    Answer answer;
    answer.reason = NoPlanReason::MemoryLimit;
    answer.explanation = "memory ran out: an allocation failed";
    outcome = std::move(answer);
  }
  if (auto* answer = std::get_if<Answer>(&outcome)) {
    // This comes after the try block, so it is applied to the answer of every branch, once the
    // watch has ended.
    stopped_by_watch(*answer, watch_cause(watch, options.stop), options);
    answer->statistics.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return outcome;
}

// Searches for no joint plan. The options of solve play no part, and no time limit means the bound
// is worked out however long it takes.
std::variant<uint64_t, Error> lone_lower_bound(const Problem& problem, std::optional<double> time_limit) {
  const auto start = std::chrono::steady_clock::now();
  auto planning = planning_problem(problem);
  if (auto* why = std::get_if<Error>(&planning)) return *why;
  const PlanningProblem& tasks = std::get<PlanningProblem>(planning);
  // With no robots the sum is 0, and the map, left empty then, is not searched.
  if (tasks.tasks.empty()) return uint64_t{0};
  if (auto bound = fleet_lower_bound(tasks.tasks, tasks.map, deadline_of(start, time_limit))) return *bound;
  return Error{"the time limit was reached before the lower bound was known"};
}

// Gives the lone bound and the pairs' bound together: either both are known in time, or the call
// ends in an error with neither. The time limit includes converting the problem.
std::variant<LowerBounds, Error> pair_lower_bounds(const Problem& problem, std::optional<double> time_limit) {
  const auto start = std::chrono::steady_clock::now();
  auto planning = planning_problem(problem);
  if (auto* why = std::get_if<Error>(&planning)) return *why;
  const PlanningProblem& tasks = std::get<PlanningProblem>(planning);
  if (auto bound = pair_lower_bound(tasks.tasks, tasks.map, deadline_of(start, time_limit)))
    return LowerBounds{bound->lone, bound->pairs};
  return Error{"the time limit was reached before the lower bound was known"};
}

}  // namespace pushplan
