// Planning: solve takes a problem and the options and returns the answer, one
// path per robot or no plan with its reason, and what the search did.
// write_answer prints the answer as the executable's output document, byte
// for byte. The same problem and options always give the same plan.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "pushplan/problem.h"

namespace pushplan {

enum class Solver {
  Exact,  // the conflict-based search of the executable: lowest sum of path lengths first
  Fleet,  // a fast solver for many robots
  // conflict-based search for the lowest sum of costs (moves and waits, waits
  // at a path's end not counted), or within `suboptimality` times it
  Optimal,
};

// How a long search stands, for a progress line.
struct Progress {
  // fleet: robot orders tried so far, or groups of robots replanned once
  // improving; exact: constraint sets examined
  uint64_t attempts = 0;
  size_t planned = 0;     // fleet: robots with a path in the current attempt
  size_t robots = 0;
  std::optional<uint64_t> best_path_lengths = {};  // fleet: sum of path lengths of the best plan so far
  // exact: the sum of path lengths of the latest set examined, below which no
  // plan is left to find
  std::optional<uint64_t> lowest_path_lengths = {};
  // fleet improving its plan: the groups whose new paths were kept; set only then
  std::optional<uint64_t> accepted = {};
};

struct SolveOptions {
  Solver solver = Solver::Exact;
  uint64_t budget = 5000;                 // exact, optimal: examined constraint sets; fleet: robot orders tried
  std::optional<double> time_limit = {};  // seconds; none: no limit
  uint64_t seed = 0;                      // for the solvers that draw random numbers
  bool improve = false;                   // fleet: keep improving the plan until the time limit
  // fleet with improve: groups of robots replanned at most; none: until the
  // time limit. With a seed and this, the plan is the same on every run
  // that the time limit does not cut short.
  std::optional<uint64_t> iterations = {};
  // optimal: the plan's sum of costs is at most this times the lowest (1: the lowest)
  double suboptimality = 1.0;
  // Called every `progress_every` seconds while the search runs, the first
  // time after as long, when set.
  std::function<void(const Progress&)> progress = {};
  double progress_every = 1.0;
  // Set to true from another thread to end the search within milliseconds;
  // the answer is then no plan, reason Stopped.
  const std::atomic<bool>* stop = nullptr;
  // The process's resident memory in MiB past which the search ends with no
  // plan, reason MemoryLimit; none: no limit. An allocation that fails ends
  // the search the same way.
  std::optional<uint64_t> memory_limit_mib = {};
};

// One time step of a robot: its cell and its package's cell (the robot's own
// cell for a robot without a package). Step t of a path is time step t.
struct Step {
  Cell robot;
  Cell package;
  friend bool operator==(const Step&, const Step&) = default;
};

using RobotPath = std::vector<Step>;

enum class NoPlanReason {
  None,              // there is a plan
  BudgetSpent,       // the node budget ran out first
  TimeLimit,         // the time limit ran out first
  ProvenImpossible,  // no joint plan exists
  MemoryLimit,       // the memory limit was reached, or an allocation failed
  Stopped,           // the caller's stop flag was set
  SolverFault,       // the solver's plan failed the plan check: a bug, described in the explanation
};

// The best plan's sum of path lengths once `iteration` groups of robots
// had been replanned, `seconds` into the solve.
struct ImprovementPoint {
  double seconds = 0;
  uint64_t iteration = 0;
  uint64_t path_lengths = 0;
};

// What one solve did. The figures never appear in the output document.
struct Statistics {
  uint64_t nodes_examined = 0;  // constraint sets taken from the open list
  // The sum of path lengths with every robot planned alone: a lower bound on
  // that of every joint plan; none when a robot has no path even alone.
  // Fleet with improve: measured before improving, as is the pairs' bound
  // (pair_lower_bounds), both none when their share of the time ran out first.
  std::optional<uint64_t> lone_path_lengths;
  std::optional<uint64_t> pair_path_lengths = {};
  uint64_t planner_calls = 0;
  uint64_t layered_answers = 0;  // planner questions answered from arrival layers, with no call
  uint64_t push_expansions = 0;
  uint64_t idle_expansions = 0;
  uint64_t swept_states = 0;
  // fleet with improve: the first plan's sum of path lengths, when the best
  // plan was found (seconds into the solve), the groups of robots replanned
  // and those whose new paths were kept, and the best plan over time (the
  // first plan, then each cheaper one); none or empty otherwise
  std::optional<uint64_t> first_path_lengths = {};
  std::optional<double> best_seconds = {};
  std::optional<uint64_t> neighbourhoods = {};
  std::optional<uint64_t> accepted = {};
  std::vector<ImprovementPoint> improvement = {};
  // optimal: the sum of costs below which no plan exists, proven by the
  // search; equal to the plan's when the plan is optimal
  std::optional<uint64_t> proven_lower_bound = {};
  double seconds = 0;  // wall-clock time of the solve
};

struct Answer {
  std::optional<std::vector<RobotPath>> plan;  // element i is robot i's path
  NoPlanReason reason = NoPlanReason::None;
  std::string explanation;  // one line in plain words, for a person
  Statistics statistics;
};

// The options a solver runs with unless told otherwise, which pushplan-solve
// and the Python module start from: the exact solver 5000 examined sets and no
// time limit; the fleet solver 10000 orders and 9.5 seconds, so that a run
// always ends; the optimal solver no budget and 60 seconds.
SolveOptions solver_defaults(Solver solver);

// An Error when the grid cannot be planned on, or the options ask for what
// this build does not offer.
std::variant<Answer, Error> solve(const Problem& problem, const SolveOptions& options = {});

// {"results":null} or {"results":{"0":[[[r,c],[pr,pc]],...],...}}, without a line feed.
std::string write_answer(const Answer& answer);

// The sum over the robots of each one's shortest path length alone (steps, the
// start included): a lower bound on any plan's sum of path lengths. An Error
// when the grid cannot be planned on, or when `time_limit` seconds pass first
// ("the time limit was reached before the lower bound was known").
std::variant<uint64_t, Error> lone_lower_bound(const Problem& problem, std::optional<double> time_limit = {});

// The lower bounds worked out after a plan found within a time limit take at
// most one in so many parts of the time the plan leaves (an improving run's,
// and pushplan-solve's statistics row), so that asking for them never makes a
// run several times longer than its plan.
inline constexpr int BOUNDS_TIME_SHARE = 10;

// Two lower bounds on any plan's sum of path lengths: the lone one above, and
// one that also counts pairs of robots whose own shortest paths collide,
// each pair planned together, no robot in two pairs. The Errors of lone_lower_bound.
struct LowerBounds {
  uint64_t lone = 0;
  uint64_t pairs = 0;
};
std::variant<LowerBounds, Error> pair_lower_bounds(const Problem& problem, std::optional<double> time_limit = {});

// "budget spent", "time limit", "proven impossible", "memory limit", "stopped",
// "solver fault"; "" for None.
std::string reason_name(NoPlanReason reason);

}  // namespace pushplan
