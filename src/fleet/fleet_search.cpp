#include <algorithm>

#include "fleet/fleet.h"
#include "fleet/fleet_problem.h"
#include "fleet/reservations.h"
#include "fleet/timed_search.h"

namespace {

using Clock = std::chrono::steady_clock;

// A search for one robot may expand this many states before it gives up, at
// first; a robot that fails at the front of the order while capped gets twice as many.
constexpr uint64_t FIRST_CAP = 1 << 16;
constexpr uint64_t LONGEST_CAP = uint64_t{1} << 24;
// Orders are shuffled after this many bumps in a row, so that bumping cannot cycle for ever.
constexpr uint64_t BUMPS_BEFORE_SHUFFLE = 64;

struct SplitMix {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

// Fisher-Yates with our own draws, so that an order is the same on every standard library.
void shuffle(std::vector<AgentId>& items, SplitMix& random) {
  for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[random.next() % i]);
}

struct Attempt {
  std::vector<IndexPath> paths;
  std::optional<AgentId> failed;
  SearchEnd failed_end = SearchEnd::Found;
  bool failed_alone = false;  // the failing robot met no reservation and avoided no cell
  size_t planned = 0;
};

struct Solver {
  const FleetProblem& problem;
  const FleetOptions& options;
  FleetStats stats{};
  TimedScratch scratch{};
  Clock::time_point next_report = Clock::now() + std::chrono::seconds(1);
  std::optional<uint64_t> best_cost{};

  bool out_of_time() const { return options.deadline && Clock::now() >= *options.deadline; }

  void report(size_t planned) {
    if (!options.progress || Clock::now() < next_report) return;
    next_report = Clock::now() + std::chrono::seconds(1);
    options.progress({stats.attempts, planned, problem.jobs.size(), best_cost});
  }

  Attempt attempt(const std::vector<AgentId>& order, uint64_t cap) {
    Attempt result;
    const int32_t cells = grid_size(problem.grid);
    Reservations reservations = empty_reservations(cells);
    // The robots not planned yet stand on their start cells; keeping off those
    // while cheaper routes exist leaves them room to start.
    std::vector<uint8_t> waiting(static_cast<size_t>(cells), 0);
    for (const RobotJob& job : problem.jobs) {
      ++waiting[static_cast<size_t>(job.start)];
      if (job.package != NO_CELL) ++waiting[static_cast<size_t>(job.package)];
    }
    result.paths.resize(problem.jobs.size());
    bool any_reserved = false;
    for (const AgentId robot : order) {
      const RobotJob& job = problem.jobs[static_cast<size_t>(robot)];
      --waiting[static_cast<size_t>(job.start)];
      if (job.package != NO_CELL) --waiting[static_cast<size_t>(job.package)];
      SearchLimits limits{.expansions = cap, .deadline = options.deadline, .avoid = &waiting};
      TimedResult found = timed_search(problem.grid, job, reservations, limits, scratch);
      stats.expansions += found.expansions;
      bool avoided = true;
      if (found.end == SearchEnd::Exhausted || found.end == SearchEnd::Capped) {
        limits.avoid = nullptr;
        avoided = false;
        found = timed_search(problem.grid, job, reservations, limits, scratch);
        stats.expansions += found.expansions;
      }
      if (found.end != SearchEnd::Found) {
        result.failed = robot;
        result.failed_end = found.end;
        result.failed_alone = !any_reserved && !avoided;
        return result;
      }
      reserve_path(reservations, robot, found.path);
      any_reserved = true;
      result.paths[static_cast<size_t>(robot)] = std::move(found.path);
      ++result.planned;
      report(result.planned);
    }
    return result;
  }
};

uint64_t cost_of(const std::vector<IndexPath>& paths) {
  uint64_t cost = 0;
  for (const auto& path : paths) cost += path.size();
  return cost;
}

std::vector<AgentId> first_order(const FleetProblem& problem) {
  std::vector<AgentId> order;
  for (size_t robot = 0; robot < problem.jobs.size(); ++robot)
    if (problem.jobs[robot].package != NO_CELL) order.push_back(static_cast<AgentId>(robot));
  for (size_t robot = 0; robot < problem.jobs.size(); ++robot)
    if (problem.jobs[robot].package == NO_CELL) order.push_back(static_cast<AgentId>(robot));
  return order;
}

// Robots with packages stay ahead of those without in a shuffled order.
void shuffle_order(std::vector<AgentId>& order, const FleetProblem& problem, SplitMix& random) {
  std::vector<AgentId> pushers, movers;
  for (const AgentId robot : order)
    (problem.jobs[static_cast<size_t>(robot)].package != NO_CELL ? pushers : movers).push_back(robot);
  shuffle(pushers, random);
  shuffle(movers, random);
  order = pushers;
  order.insert(order.end(), movers.begin(), movers.end());
}

}  // namespace

FleetAnswer fleet_search(const TaskList& tasks, const CellMap& map, const FleetOptions& options) {
  FleetAnswer answer;
  if (tasks.empty()) {
    answer.outcome = FleetOutcome::Plan;
    answer.paths = std::vector<Path>{};
    return answer;
  }
  const FleetProblem problem = build_fleet_problem(tasks, map);
  if (problem.impossible) {
    answer.outcome = FleetOutcome::Impossible;
    answer.reason = *problem.impossible;
    return answer;
  }
  Solver solver{.problem = problem, .options = options};
  SplitMix random{options.seed};
  std::vector<AgentId> order = first_order(problem);
  std::optional<std::vector<IndexPath>> best;
  uint64_t cap = FIRST_CAP;
  uint64_t bumps = 0;
  std::optional<AgentId> last_failed;
  while (solver.stats.attempts < options.attempts) {
    if (solver.out_of_time()) break;
    ++solver.stats.attempts;
    Attempt result = solver.attempt(order, cap);
    if (!result.failed) {
      const uint64_t cost = cost_of(result.paths);
      if (!best || cost < *solver.best_cost) {
        best = std::move(result.paths);
        solver.best_cost = cost;
      }
      if (!options.improve || !options.deadline) break;
      shuffle_order(order, problem, random);
      continue;
    }
    const AgentId failed = *result.failed;
    if (result.failed_end == SearchEnd::TimedOut) break;
    if (result.failed_alone && result.failed_end == SearchEnd::Exhausted) {
      answer.outcome = FleetOutcome::Impossible;
      answer.reason =
          "impossible, robot " + std::to_string(failed) +
          (problem.jobs[static_cast<size_t>(failed)].package != NO_CELL ? ": its package can never reach its goal"
                                                                        : ": it can never keep clear of the others");
      answer.stats = solver.stats;
      return answer;
    }
    if (order.front() == failed && result.failed_end == SearchEnd::Capped) cap = std::min(cap * 2, LONGEST_CAP);
    if (++bumps % BUMPS_BEFORE_SHUFFLE == 0 || last_failed == failed) {
      shuffle_order(order, problem, random);
    }
    order.erase(std::find(order.begin(), order.end(), failed));
    order.insert(order.begin(), failed);
    last_failed = failed;
  }
  answer.stats = solver.stats;
  if (best) {
    answer.outcome = FleetOutcome::Plan;
    answer.paths.emplace();
    for (const auto& path : *best) answer.paths->push_back(to_path(problem.grid, path));
    return answer;
  }
  if (solver.out_of_time()) {
    answer.outcome = FleetOutcome::TimeLimit;
    answer.reason = "the time limit was reached after " + std::to_string(solver.stats.attempts) + " attempts";
  } else {
    answer.outcome = FleetOutcome::AttemptsSpent;
    answer.reason = "the budget of " + std::to_string(options.attempts) + " attempts was spent";
  }
  return answer;
}
