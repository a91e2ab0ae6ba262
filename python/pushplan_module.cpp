// The Python module pushplan: plan(problem, solver, time_limit, budget, seed,
// memory_limit, improve, progress, progress_every), check(problem, plan) and
// the lifelong warehouse's lifelong_start(rows, starts, ...) and lifelong_step(session, tasks)
// over the public C++ interface.
// Documents come as dicts of the JSON shape or as JSON text; answers go back
// as dicts and lists like the output document. The interpreter's lock is
// released while the library reads, plans and checks; a plan runs on a thread
// of its own, so that Ctrl-C stops it and raises KeyboardInterrupt. Every
// argument the command line would refuse raises ValueError in its words.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "checker/figures.h"
#include "checker/stats_row.h"
#include "pushplan/pushplan.h"

namespace py = pybind11;

namespace {

// A value json.dumps cannot write is a bad argument like any other, so its
// complaint comes back as a ValueError; running out of memory stays itself.
std::string dumped(const py::handle& value, const char* what) {
  try {
    return py::module_::import("json").attr("dumps")(value).cast<std::string>();
  } catch (py::error_already_set& error) {
    if (error.matches(PyExc_MemoryError) || !error.matches(PyExc_Exception)) throw;
    py::raise_from(error, PyExc_ValueError,
                   (std::string(what) + " is neither JSON text nor a value json.dumps can write").c_str());
    throw py::error_already_set();
  }
}

// JSON text as it is; anything else goes through json.dumps, so that a dict
// is read by the same reader, with the same diagnostics, as a document. A str
// holding lone surrogates becomes the bytes they would be in UTF-8, which the
// reader refuses as the executable refuses such a file.
std::string document_text(const py::handle& value, const char* what) {
  if (PyUnicode_Check(value.ptr())) {
    const auto bytes =
        py::reinterpret_steal<py::bytes>(PyUnicode_AsEncodedString(value.ptr(), "utf-8", "surrogatepass"));
    if (!bytes) throw py::error_already_set();
    return bytes.cast<std::string>();
  }
  if (py::isinstance<py::bytes>(value)) return value.cast<std::string>();
  return dumped(value, what);
}

// An answer or a plan document: only its `results` member is the plan.
std::string plan_text(const py::handle& value) {
  if (py::isinstance<py::dict>(value)) {
    const py::dict document = py::reinterpret_borrow<py::dict>(value);
    if (document.contains("results")) {
      py::dict plan;
      plan["results"] = document["results"];
      return document_text(plan, "the plan");
    }
  }
  return document_text(value, "the plan");
}

// Turns the library's Error into a Python ValueError carrying its description; otherwise the value
// is moved out, so the variant must not be used afterwards.
template <class Value>
Value or_raise(std::variant<Value, pushplan::Error>&& outcome) {
  if (auto* error = std::get_if<pushplan::Error>(&outcome)) throw py::value_error(error->description);
  return std::move(std::get<Value>(outcome));
}

// "<name> needs <what>, not <the value as Python writes it>", the command
// line's sentence with the keyword's name for the option's.
[[noreturn]] void refuse(const char* name, const std::string& what, const py::handle& value) {
  throw py::value_error(std::string(name) + " needs " + what + ", not " + py::repr(value).cast<std::string>());
}

pushplan::Solver solver_named(const py::handle& value) {
  if (py::isinstance<py::str>(value)) {
    const std::string name = value.cast<std::string>();
    if (name == "exact") return pushplan::Solver::Exact;
    if (name == "fleet") return pushplan::Solver::Fleet;
    if (name == "optimal") return pushplan::Solver::Optimal;
  }
  throw py::value_error("unknown solver " + py::repr(value).cast<std::string>() + ": use exact, fleet or optimal");
}

// NotWhole covers a whole number below the lowest too: the messages name the
// range from below, and only a number past 2^64 - 1 needs its top named.
enum class Count { Whole, NotWhole, Above };

// A Python int (or anything with __index__) from lowest to 2^64 - 1. A bool
// is an int to Python but never meant as a count, so it is not whole here.
Count whole_number(const py::handle& value, uint64_t lowest, uint64_t& number) {
  if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr())) return Count::NotWhole;
  const auto index = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  if (index < py::int_(lowest)) return Count::NotWhole;
  if (index > py::int_(UINT64_MAX)) return Count::Above;
  number = index.cast<uint64_t>();
  return Count::Whole;
}

// The exact solver counts its examined sets in 32 bits; a larger budget
// would be cut silently, which the command line refuses too.
uint64_t budget_of(const py::handle& value, pushplan::Solver solver) {
  const bool exact = solver == pushplan::Solver::Exact;
  uint64_t budget = 0;
  if (whole_number(value, 1, budget) != Count::Whole || (exact && budget > UINT32_MAX))
    refuse("budget",
           exact ? "a whole number of nodes from 1 to 4294967295, or None"
                 : "a whole number of orders from 1 to 18446744073709551615, or None",
           value);
  return budget;
}

// An option of the fleet solver alone is refused with the other solver, as
// the command line refuses it, rather than ignored.
void fleet_only(const char* name, pushplan::Solver solver) {
  if (solver != pushplan::Solver::Fleet)
    throw py::value_error(std::string(name) + " applies to the fleet solver only: give solver='fleet'");
}

uint64_t seed_of(const py::handle& value, pushplan::Solver solver) {
  if (value.is_none()) return 0;
  fleet_only("seed", solver);
  uint64_t seed = 0;
  if (whole_number(value, 0, seed) != Count::Whole)
    refuse("seed", "a whole number from 0 to 18446744073709551615, or None", value);
  return seed;
}

bool improve_of(const py::handle& value, pushplan::Solver solver) {
  if (!PyBool_Check(value.ptr())) refuse("improve", "True or False", value);
  const bool chosen = value.ptr() == Py_True;
  if (chosen) fleet_only("improve", solver);
  return chosen;
}

// The improvement's groups of robots replanned at most, which only an improving fleet solve has.
std::optional<uint64_t> iterations_of(const py::handle& value, const pushplan::SolveOptions& options) {
  if (value.is_none()) return std::nullopt;
  fleet_only("iterations", options.solver);
  if (!options.improve) throw py::value_error("iterations goes with improve=True");
  uint64_t iterations = 0;
  if (whole_number(value, 1, iterations) != Count::Whole)
    refuse("iterations", "a whole number from 1 to 18446744073709551615, or None", value);
  return iterations;
}

// The optimal solver's bound on its plan's cost, as the command line's --suboptimality.
double suboptimality_of(const py::handle& value, pushplan::Solver solver) {
  if (value.is_none()) return 1.0;
  if (solver != pushplan::Solver::Optimal)
    throw py::value_error("suboptimality applies to the optimal solver only: give solver='optimal'");
  if (PyBool_Check(value.ptr()) || !(PyFloat_Check(value.ptr()) || PyLong_Check(value.ptr())))
    refuse("suboptimality", "a number from 1 to 1000000, or None", value);
  const double chosen = value.cast<double>();
  if (!(chosen >= 1 && chosen <= 1e6)) refuse("suboptimality", "a number from 1 to 1000000, or None", value);
  return chosen;
}

std::optional<uint64_t> memory_limit_of(const py::handle& value) {
  if (value.is_none()) return std::nullopt;
  uint64_t mebibytes = 0;
  const Count count = whole_number(value, 1, mebibytes);
  if (count != Count::Whole)
    refuse("memory_limit", "a whole number of MiB from 1 to 18446744073709551615, or None", value);
  return mebibytes;
}

// Any real number but a bool, as a double; a str is not read as a number, as
// float() would, since the keywords take seconds, not text.
double seconds_value(const py::handle& value, const char* name, const char* what) {
  if (PyBool_Check(value.ptr()) || !(PyFloat_Check(value.ptr()) || PyIndex_Check(value.ptr())))
    refuse(name, what, value);
  const double seconds = PyFloat_AsDouble(value.ptr());
  if (seconds == -1.0 && PyErr_Occurred()) {
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
    PyErr_Clear();
    refuse(name, what, value);
  }
  return seconds;
}

std::optional<double> time_limit_of(const py::handle& value) {
  if (value.is_none()) return std::nullopt;
  constexpr const char* what = "a number of seconds above 0, or None";
  const double seconds = seconds_value(value, "time_limit", what);
  if (!(std::isfinite(seconds) && seconds > 0)) refuse("time_limit", what, value);
  return seconds;
}

// From 0 (at every chance the search gives) to the library's longest interval.
double progress_every_of(const py::handle& value) {
  constexpr const char* what = "a number of seconds from 0 to 1000000";
  const double seconds = seconds_value(value, "progress_every", what);
  if (!(std::isfinite(seconds) && seconds >= 0 && seconds <= 1e6)) refuse("progress_every", what, value);
  return seconds;
}

// Signal handlers run on the interpreter's main thread alone; elsewhere
// there is nothing to wake up for.
bool on_main_thread() {
  const py::module_ threading = py::module_::import("threading");
  return threading.attr("current_thread")().is(threading.attr("main_thread")());
}

// Whichever way the wait ends, the worker is told to stop and joined, so no
// thread outlives the call.
struct JoinOnExit {
  std::thread& worker;
  std::atomic<bool>& stop;
  ~JoinOnExit() {
    stop = true;
    worker.join();
  }
};

// Runs work(stop) on a thread of its own, the interpreter's lock let go, while
// this thread wakes every slice to let the interpreter run its signal
// handlers. When one raises (Ctrl-C: KeyboardInterrupt), the stop flag ends
// the work within milliseconds and the exception is raised here, the work's
// answer dropped. The work may set the flag itself.
template <class Work>
auto run_stoppable(const Work& work) -> decltype(work(std::declval<std::atomic<bool>&>())) {
  using Result = decltype(work(std::declval<std::atomic<bool>&>()));
  constexpr auto slice = std::chrono::milliseconds(20);
  const bool signals_here = on_main_thread();
  std::atomic<bool> stop{false};
  std::optional<Result> result;
  std::exception_ptr failure;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool interrupted = false;
  {
    py::gil_scoped_release unlocked;
    std::thread worker([&] {
      try {
        result.emplace(work(stop));
      } catch (...) {
        failure = std::current_exception();
      }
      const std::lock_guard<std::mutex> lock(mutex);
      done = true;
      finished.notify_one();
    });
    const JoinOnExit joiner{worker, stop};
    std::unique_lock<std::mutex> lock(mutex);
    if (!signals_here) finished.wait(lock, [&] { return done; });
    while (!finished.wait_for(lock, slice, [&] { return done; })) {
      lock.unlock();
      {
        py::gil_scoped_acquire locked;
        interrupted = PyErr_CheckSignals() != 0;
      }
      if (interrupted) break;
      lock.lock();
    }
  }
  if (interrupted) throw py::error_already_set();
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}

// A list, not a tuple, so that the result compares equal to what json.loads gives for the same
// document.
py::list cell_list(pushplan::Cell cell) {
  py::list pair;
  pair.append(cell.row);
  pair.append(cell.column);
  return pair;
}

// {"0": [[[r, c], [pr, pc]], ...], ...} in ascending robot number, or None.
py::object results_value(const std::optional<std::vector<pushplan::RobotPath>>& plan) {
  if (!plan) return py::none();
  py::dict results;
  // Keys are inserted by number, and a dict keeps insertion order, so "10" follows "9" although it
  // sorts before it as text.
  for (size_t robot = 0; robot < plan->size(); ++robot) {
    py::list steps;
    for (const pushplan::Step& step : (*plan)[robot]) {
      py::list pair;
      pair.append(cell_list(step.robot));
      pair.append(cell_list(step.package));
      steps.append(std::move(pair));
    }
    results[py::str(std::to_string(robot))] = std::move(steps);
  }
  return results;
}

py::object maybe(const std::optional<uint64_t>& value) {
  return value ? py::object(py::int_(*value)) : py::object(py::none());
}

// The statistics row of pushplan-solve --stats, computed by the same module,
// under the same keys in the same order (all but the instance and the bench's
// expected bytes, which describe files), then the library's own counters.
py::dict statistics_value(const pushplan::Answer& answer, const pushplan::Solver solver, size_t robots,
                          const std::optional<uint64_t>& lone_path_lengths,
                          const std::optional<uint64_t>& pair_path_lengths) {
  const pushplan::Statistics& figures = answer.statistics;
  StatsRow row;
  row.solver = solver == pushplan::Solver::Exact ? "exact" : solver == pushplan::Solver::Fleet ? "fleet" : "optimal";
  row.robots = robots;
  if (answer.plan) {
    row.outcome = "plan";
    PlanFigures plan;
    for (const pushplan::RobotPath& path : *answer.plan) add_path(plan, path.size());
    row.plan = plan;
  } else {
    row.outcome = answer.reason == pushplan::NoPlanReason::SolverFault ? "solver fault" : "no plan";
    row.reason = answer.explanation;
  }
  if (lone_path_lengths) row.lower_bound = cost_of_path_lengths(*lone_path_lengths, robots);
  // The optimal solver's bound is the one its search proved.
  if (figures.proven_lower_bound) row.lower_bound = *figures.proven_lower_bound;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto plan_figure = [&](uint64_t PlanFigures::*field) {
    return row.plan ? std::optional<uint64_t>((*row.plan).*field) : std::nullopt;
  };
  py::dict statistics;
  statistics["solver"] = row.solver;
  statistics["robots"] = robots;
  statistics["outcome"] = row.outcome;
  statistics["reason"] = row.reason;
  statistics["wall_seconds"] = figures.seconds;
  statistics["peak_memory_mib"] = mib_of_kib(static_cast<uint64_t>(usage.ru_maxrss));
  statistics["nodes"] = figures.nodes_examined;
  statistics["expansions"] = figures.push_expansions + figures.idle_expansions;
  statistics["sum_of_costs"] = maybe(plan_figure(&PlanFigures::sum_of_costs));
  statistics["sum_of_path_lengths"] = maybe(plan_figure(&PlanFigures::sum_of_path_lengths));
  statistics["makespan"] = maybe(plan_figure(&PlanFigures::makespan));
  statistics["lower_bound"] = maybe(row.lower_bound);
  const auto improved_costs = [&](const std::optional<uint64_t>& lengths) {
    return maybe(lengths ? std::optional<uint64_t>(cost_of_path_lengths(*lengths, robots)) : std::nullopt);
  };
  statistics["first_sum_of_costs"] = improved_costs(figures.first_path_lengths);
  statistics["best_seconds"] = figures.best_seconds ? py::object(py::float_(*figures.best_seconds)) : py::none();
  statistics["neighbourhoods"] = maybe(figures.neighbourhoods);
  statistics["accepted"] = maybe(figures.accepted);
  statistics["lower_bound_pairs"] = improved_costs(pair_path_lengths);
  statistics["planner_calls"] = figures.planner_calls;
  statistics["layered_answers"] = figures.layered_answers;
  statistics["push_expansions"] = figures.push_expansions;
  statistics["idle_expansions"] = figures.idle_expansions;
  statistics["swept_states"] = figures.swept_states;
  return statistics;
}

py::object reason_value(pushplan::NoPlanReason reason) {
  if (reason == pushplan::NoPlanReason::None) return py::none();
  return py::str(pushplan::reason_name(reason));
}

py::dict progress_value(const pushplan::Progress& now) {
  py::dict value;
  value["attempts"] = now.attempts;
  value["planned"] = now.planned;
  value["robots"] = now.robots;
  value["best_path_lengths"] = maybe(now.best_path_lengths);
  value["lowest_path_lengths"] = maybe(now.lowest_path_lengths);
  return value;
}

// The caller's progress function, called from the planning thread with the
// interpreter's lock taken. The first exception it raises stops the search
// and is raised by plan() once the planning thread is joined.
struct ProgressCall {
  py::object function;
  std::optional<py::error_already_set> raised;
};

py::dict plan(const py::handle& problem, const py::handle& solver, const py::handle& time_limit,
              const py::handle& budget, const py::handle& seed, const py::handle& memory_limit,
              const py::handle& improve, const py::handle& iterations, const py::handle& progress, const py::handle& progress_every,
              const py::handle& suboptimality) {
  pushplan::SolveOptions options = pushplan::solver_defaults(solver_named(solver));
  if (!time_limit.is_none()) options.time_limit = time_limit_of(time_limit);
  if (!budget.is_none()) options.budget = budget_of(budget, options.solver);
  options.seed = seed_of(seed, options.solver);
  options.memory_limit_mib = memory_limit_of(memory_limit);
  options.improve = improve_of(improve, options.solver);
  options.iterations = iterations_of(iterations, options);
  options.suboptimality = suboptimality_of(suboptimality, options.solver);
  options.progress_every = progress_every_of(progress_every);
  if (!progress.is_none() && !PyCallable_Check(progress.ptr())) refuse("progress", "a function or None", progress);
  ProgressCall call{py::reinterpret_borrow<py::object>(progress), std::nullopt};
  const std::string text = document_text(problem, "the problem");
  struct Solved {
    pushplan::Answer answer;
    size_t robots = 0;
    std::optional<uint64_t> lone_path_lengths;
    std::optional<uint64_t> pair_path_lengths;
  };
  auto outcome = run_stoppable([&](std::atomic<bool>& stop) -> std::variant<Solved, pushplan::Error> {
    auto read = pushplan::read_problem(text);
    if (auto* error = std::get_if<pushplan::Error>(&read)) return *error;
    const pushplan::Problem& read_back = std::get<pushplan::Problem>(read);
    pushplan::SolveOptions stoppable = options;
    stoppable.stop = &stop;
    if (!call.function.is_none()) {
      stoppable.progress = [&call, &stop](const pushplan::Progress& now) {
        const py::gil_scoped_acquire locked;
        if (call.raised) return;
        try {
          call.function(progress_value(now));
        } catch (py::error_already_set& error) {
          call.raised.emplace(std::move(error));
          stop = true;
        }
      };
    }
    const auto begun = std::chrono::steady_clock::now();
    auto solved = pushplan::solve(read_back, stoppable);
    if (auto* error = std::get_if<pushplan::Error>(&solved)) return *error;
    Solved done{std::move(std::get<pushplan::Answer>(solved)), read_back.tasks.size(), std::nullopt, std::nullopt};
    // The bound of pushplan-solve's row, for either solver: an improving run
    // measured both before it improved; otherwise they are measured now, on
    // their share of what the time limit leaves, and a stopped plan is left
    // without them rather than held up for them.
    const pushplan::Statistics& figures = done.answer.statistics;
    if (figures.lone_path_lengths && figures.pair_path_lengths) {
      done.lone_path_lengths = figures.lone_path_lengths;
      done.pair_path_lengths = figures.pair_path_lengths;
      return done;
    }
    if (stop) return done;
    std::optional<double> left;
    if (options.time_limit)
      left = std::max(1e-9, *options.time_limit -
                                std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count()) /
             pushplan::BOUNDS_TIME_SHARE;
    auto bounds = pushplan::pair_lower_bounds(read_back, left);
    if (auto* value = std::get_if<pushplan::LowerBounds>(&bounds)) {
      done.lone_path_lengths = value->lone;
      done.pair_path_lengths = value->pairs;
    }
    return done;
  });
  if (call.raised) throw std::move(*call.raised);
  const Solved solved = or_raise(std::move(outcome));
  const pushplan::Answer& answer = solved.answer;
  py::dict value;
  value["results"] = results_value(answer.plan);
  value["reason"] = reason_value(answer.reason);
  value["explanation"] = answer.explanation;
  value["statistics"] = statistics_value(answer, options.solver, solved.robots, solved.lone_path_lengths,
                                         solved.pair_path_lengths);
  return value;
}

const char* verdict_name(pushplan::VerdictKind kind) {
  switch (kind) {
    case pushplan::VerdictKind::Valid: return "valid";
    case pushplan::VerdictKind::Invalid: return "invalid";
    case pushplan::VerdictKind::NoPlan: return "no plan";
  }
  // Reached only by a value outside the enumerators; having no default case lets a compiler warn
  // when a new kind is not handled above.
  return "";
}

py::dict check(const py::handle& problem, const py::handle& plan_document) {
  const std::string problem_json = document_text(problem, "the problem");
  const std::string plan_json = plan_text(plan_document);
  std::variant<pushplan::Verdict, pushplan::Error> outcome;
  {
    py::gil_scoped_release unlocked;
    auto read = pushplan::read_problem(problem_json);
    auto plan_read = pushplan::read_plan(plan_json);
    if (auto* error = std::get_if<pushplan::Error>(&read)) outcome = *error;
    else if (auto* plan_error = std::get_if<pushplan::Error>(&plan_read)) outcome = *plan_error;
    else
      outcome =
          pushplan::check_document(std::get<pushplan::Problem>(read), std::get<pushplan::PlanDocument>(plan_read));
  }
  const pushplan::Verdict verdict = or_raise(std::move(outcome));
  py::dict value;
  value["verdict"] = verdict_name(verdict.kind);
  value["line"] = verdict.line;
  value["summary"] = py::none();
  if (verdict.summary) {
    py::dict summary;
    summary["robots"] = verdict.summary->robots;
    summary["sum_of_costs"] = verdict.summary->sum_of_costs;
    summary["makespan"] = verdict.summary->makespan;
    value["summary"] = summary;
  }
  value["violation"] = py::none();
  if (verdict.violation) {
    py::dict violation;
    violation["sentence"] = verdict.violation->sentence;
    violation["step"] =
        verdict.violation->step ? py::object(py::int_(*verdict.violation->step)) : py::object(py::none());
    py::list cells;
    for (const pushplan::Cell& cell : verdict.violation->cells) cells.append(cell_list(cell));
    violation["cells"] = cells;
    violation["robots"] = verdict.violation->robots;
    value["violation"] = violation;
  }
  return value;
}

// The lifelong step function: a session on rows of cell strings ('@', 'T' and '#' block) and (row, column)
// starts; each step takes the tasks that arrived, as lists of (row, column) cells, and answers a dict.
pushplan::LifelongSession lifelong_start(const std::vector<std::string>& rows,
                                         const std::vector<std::pair<int32_t, int32_t>>& starts,
                                         const std::string& planner, std::optional<double> step_time,
                                         std::optional<uint64_t> step_expansions, uint64_t seed,
                                         std::optional<double> package_share, uint64_t held_share,
                                         std::optional<uint64_t> table_cells, std::optional<uint64_t> table_memory,
                                         int32_t appear_apart, const std::string& aisle_ways, int64_t raise_after) {
  pushplan::BlockedBitmap grid{static_cast<int32_t>(rows.size()), rows.empty() ? 0 : static_cast<int32_t>(rows[0].size()),
                               {}};
  for (const std::string& row : rows) {
    if (row.size() != static_cast<size_t>(grid.width)) throw py::value_error("the rows differ in length");
    for (const char c : row) grid.blocked.push_back(c == '@' || c == 'T' || c == '#');
  }
  std::vector<pushplan::Cell> cells;
  for (const auto& [row, column] : starts) cells.push_back({row, column});
  pushplan::LifelongOptions options;
  options.planner = planner;
  options.step_seconds = step_time;
  options.step_expansions = step_expansions;
  options.seed = seed;
  options.package_share = package_share;
  options.held_share = held_share;
  options.table_cells_per_step = table_cells;
  options.table_megabytes = table_memory;
  options.appear_apart = appear_apart;
  options.aisle_ways = aisle_ways;
  options.raise_after = raise_after;
  auto started = pushplan::start_lifelong(grid, cells, options);
  if (auto* error = std::get_if<pushplan::Error>(&started)) throw py::value_error(error->description);
  return std::get<pushplan::LifelongSession>(std::move(started));
}

// A robot's cells handed in: a dict with "robot" (row, column) and "package" ((row, column) or None), as
// lifelong_step answers them.
pushplan::RobotBodies robot_bodies(const py::handle& entry) {
  const auto cell = [](const py::handle& pair) {
    const auto [row, column] = pair.cast<std::pair<int32_t, int32_t>>();
    return pushplan::Cell{row, column};
  };
  const py::dict fields = entry.cast<py::dict>();
  if (!fields.contains("robot")) throw py::value_error("a robot of the state has no \"robot\" cell");
  pushplan::RobotBodies bodies{cell(fields["robot"]), std::nullopt};
  if (fields.contains("package") && !fields["package"].is_none()) bodies.package = cell(fields["package"]);
  return bodies;
}

py::dict lifelong_step(pushplan::LifelongSession& session,
                       const std::vector<std::vector<std::pair<int32_t, int32_t>>>& tasks,
                       const std::optional<py::list>& state) {
  std::vector<std::vector<pushplan::Cell>> cells;
  for (const auto& task : tasks) {
    cells.emplace_back();
    for (const auto& [row, column] : task) cells.back().push_back({row, column});
  }
  std::optional<std::vector<pushplan::RobotBodies>> current;
  if (state) {
    current.emplace();
    for (const py::handle entry : *state) current->push_back(robot_bodies(entry));
  }
  std::variant<pushplan::LifelongStep, pushplan::Error> made;
  {
    py::gil_scoped_release released;
    made = current ? pushplan::lifelong_step(session, cells, *current) : pushplan::lifelong_step(session, cells);
  }
  if (auto* error = std::get_if<pushplan::Error>(&made)) throw py::value_error(error->description);
  const pushplan::LifelongStep& step = std::get<pushplan::LifelongStep>(made);
  py::list robots;
  for (const pushplan::RobotCells& robot : step.robots) {
    py::dict entry;
    entry["robot"] = py::make_tuple(robot.robot.row, robot.robot.column);
    entry["package"] = robot.package ? py::object(py::make_tuple(robot.package->row, robot.package->column)) : py::none();
    entry["task"] = robot.task ? py::object(py::int_(*robot.task)) : py::none();
    robots.append(entry);
  }
  py::list events;
  for (const pushplan::LifelongEvent& event : step.events)
    events.append(py::make_tuple(event.step, event.kind, event.task, event.robot));
  py::dict answer;
  answer["step"] = step.step;
  answer["robots"] = robots;
  answer["events"] = events;
  answer["finished"] = step.finished;
  return answer;
}

}  // namespace

PYBIND11_MODULE(pushplan, module) {
  module.doc() = "Plans robots pushing packages on grid maps, and checks plans.";
  module.def(
      "plan", &plan, py::arg("problem"), py::arg("solver") = "exact", py::arg("time_limit") = py::none(),
      py::arg("budget") = py::none(), py::arg("seed") = py::none(), py::arg("memory_limit") = py::none(),
      py::arg("improve") = false, py::arg("iterations") = py::none(), py::arg("progress") = py::none(), py::arg("progress_every") = 1.0,
      py::arg("suboptimality") = py::none(),
      "Plans a problem (a dict of the JSON document's shape, or its JSON text). Returns a dict: results "
      "(robot number strings to [[r, c], [pr, pc]] steps, or None), reason (None, 'budget spent', 'time "
      "limit', 'proven impossible', 'memory limit', 'stopped' or 'solver fault'), explanation and "
      "statistics, pushplan-solve's statistics row. time_limit (seconds) and budget (exact: examined sets; fleet: "
      "orders tried) left as None are the solver's defaults, as pushplan-solve's: exact 5000 and no limit, "
      "fleet 10000 and 9.5 s, optimal no budget and 60 s; a time limit of 1e9 s or more is none. solver='optimal' gives "
      "the lowest sum of costs, or with suboptimality W > 1 a plan within W times it; its statistics' lower_bound "
      "is the bound its search proved. seed and improve (keep improving until the time "
      "limit) are "
      "the fleet solver's; iterations (with improve) ends the improvement after that many groups of robots "
      "replanned, so that a seed gives the same plan on every run the time limit does not cut short. progress, when given, is called every progress_every seconds with a dict of the "
      "search's progress (attempts, planned, robots, best_path_lengths, lowest_path_lengths); an exception "
      "it raises stops the search and is raised by plan(). memory_limit is the process's resident memory in "
      "MiB past which the search gives up. "
      "Ctrl-C stops the search and raises KeyboardInterrupt. Raises ValueError for a problem the planner "
      "refuses, with its description, and for an argument pushplan-solve would refuse.");
  module.def("check", &check, py::arg("problem"), py::arg("plan"),
             "Checks a plan document (a dict with results, such as plan()'s answer, or JSON text) against its "
             "problem as pushplan-check does. Returns a dict: verdict ('valid', 'invalid', 'no plan'), line, "
             "summary and violation (sentence, step, cells, robots).");
  py::class_<pushplan::LifelongSession>(module, "LifelongSession",
                                         "A lifelong warehouse's state, made by lifelong_start and moved by lifelong_step.");
  module.def("lifelong_start", &lifelong_start, py::arg("rows"), py::arg("starts"), py::arg("planner") = "pibt",
             py::arg("step_time") = py::none(), py::arg("step_expansions") = py::none(), py::arg("seed") = 0,
             py::arg("package_share") = py::none(), py::arg("held_share") = 16, py::arg("table_cells") = py::none(),
             py::arg("table_memory") = py::none(), py::arg("appear_apart") = 2, py::arg("aisle_ways") = "columns",
             py::arg("raise_after") = 8,
             "Starts a lifelong warehouse on rows of cell strings ('@', 'T', '#' block) with robots on the (row, "
             "column) starts. planner is pibt, window or baseline; step_time (seconds, default 1 when neither is "
             "given) or step_expansions bounds each step's planning. package_share: packages on the map at once, "
             "as a share of the robots (None: 0.05, or 0.03 on a map of lanes); held_share: packages still for 50 steps leave that count, up to held_share "
             "times the share of them (pushplan-run's --package-share and --held-share); table_cells and "
             "table_memory (megabytes) bound the distance tables, as --table-cells and --table-memory do. "
             "appear_apart: a package appears only where no package on the map stands within that many cells "
             "(0: anywhere free); aisle_ways: 'columns' (the tight lines down the columns carry packages one way "
             "at a time), 'all' (along the rows too) or 'free'; raise_after: steps a robot whose package is on "
             "the map stands still before the planner raises it above the others (0: never); as pushplan-run's "
             "--appear-apart, --aisle-ways and --raise-after. Raises ValueError for an unusable grid, start or "
             "setting.");
  module.def("lifelong_step", &lifelong_step, py::arg("session"), py::arg("tasks") = py::list(),
             py::arg("state") = py::none(),
             "Hands in the tasks that arrived (each a list of (row, column) cells: where the package appears, "
             "the cells it is pushed over, the last where it leaves; one cell is a visit) and moves every robot "
             "once. state, when given, is every robot's cells as your own simulator shows them now (a list of "
             "dicts with robot and package, as the answer's robots), and the step is planned from it. Returns a "
             "dict: step, robots (robot, package, task per robot), events ((step, kind, task, robot)) and "
             "finished. Raises ValueError for a task off the grid or a state that cannot be taken.");
}
