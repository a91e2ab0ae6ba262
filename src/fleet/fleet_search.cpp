#include <algorithm>
#include <array>
#include <deque>

#include "coordinator/coordinator.h"
#include "fleet/collision_repair.h"
#include "fleet/fleet.h"
#include "fleet/fleet_problem.h"
#include "fleet/knot_search.h"
#include "fleet/pair_search.h"
#include "fleet/reservations.h"
#include "fleet/shuffle.h"
#include "fleet/timed_search.h"
#include "model/random.h"

namespace {

using Clock = std::chrono::steady_clock;

// A search for one robot may expand this many states before it gives up, at
// first; a robot that fails at the front of the order while capped gets twice as many.
constexpr uint64_t FIRST_CAP = 1 << 16;
constexpr uint64_t LONGEST_CAP = uint64_t{1} << 24;
// A robot planned together with another expands at most this many pairs of states.
constexpr uint64_t PAIR_CAP = uint64_t{1} << 17;
// Fleets of at most this many robots that the first order cannot plan are
// given to the conflict-based search (its default budget) before the next order.
constexpr size_t SMALL_FLEET = 32;
// A robot without a path may displace this many of the robots in its way.
constexpr size_t REPAIR_GROUP = 2;
// A robot loses its path to others at most this many times in one attempt.
constexpr uint32_t MOST_OUSTINGS = 4;
// Orders are shuffled after this many bumps in a row, so that bumping cannot cycle for ever.
constexpr uint64_t BUMPS_BEFORE_SHUFFLE = 64;

// The repair of colliding paths after the first order: each search as long
// as a first search, and rounds enough for a few hundred robots left over.
constexpr uint64_t REPAIR_ROUNDS = 20000;
constexpr uint64_t REPAIR_STALE_ROUNDS = 300;
// Expansions over the whole repair: enough for its rounds on big fleets, yet
// a small fleet whose collisions will not go away leaves the time to new orders.
constexpr uint64_t REPAIR_LEAST_EXPANSIONS = uint64_t{1} << 22;
constexpr uint64_t REPAIR_EXPANSIONS_PER_ROBOT = uint64_t{1} << 17;
// The joint search of the robots the repair leaves colliding: configurations
// asked of its one-step rule per group, groups at most (each a few robots
// larger), and the bytes its configurations may hold.
constexpr uint64_t KNOT_ITERATIONS = uint64_t{1} << 16;
constexpr uint64_t KNOT_ROUNDS = 16;
constexpr uint64_t KNOT_BYTES = uint64_t{1} << 30;
// Fixed-move sets tried from one configuration of a knot's search: enough
// for a few robots' every move, and a quick turn back from the dead ends the
// others' paths make.
constexpr uint64_t KNOT_FIXINGS = 64;
// Outside robots made to give way after each round without a plan.
constexpr size_t KNOT_GROWTH = 4;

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
  const Halt halt{options.deadline, options.stop};
  const std::vector<uint8_t> goals = goals_of(problem);
  // Emptied after every attempt rather than made anew: on the largest maps
  // making them costs more than many attempts' searches.
  Reservations reservations = empty_reservations(grid_size(problem.grid));
  FleetStats stats{};
  TimedScratch scratch{};
  Clock::time_point next_report = Clock::now() + options.progress_every;
  std::optional<uint64_t> best_cost{};
  // Made when the first knot is searched: most runs never need it.
  std::optional<JointScratch> joint{};

  // Once the first order and its repair have failed on a small map, the
  // solver takes more care: exact state distances guide every search, and
  // each pusher's own route (its shortest plan with the map to itself) is
  // known. A robot that ends on another's route may shut it out (a pusher
  // parked in the only passage to another's goal), so the searches first
  // keep the ends of their paths off the routes of the others.
  std::vector<std::vector<int32_t>> routes{};  // per robot: the cells its route uses, ascending; empty until careful
  std::vector<uint16_t> route_use{};           // per cell: the routes through it
  std::vector<uint8_t> keep_off{};             // per cell: another's goal, or on some route

  bool careful() const { return !routes.empty(); }

  // Called once the problem's jobs have their state distances.
  void take_care() {
    const int32_t cells = grid_size(problem.grid);
    routes.assign(problem.jobs.size(), {});
    route_use.assign(static_cast<size_t>(cells), 0);
    const Reservations none = empty_reservations(cells);
    for (size_t robot = 0; robot < problem.jobs.size(); ++robot) {
      const RobotJob& job = problem.jobs[robot];
      if (job.package == FLEET_NO_CELL || !job.states) continue;
      // With exact distances and the map to itself, the search walks straight down its route.
      const SearchLimits limits{.expansions = FIRST_CAP, .halt = halt};
      const TimedResult found = timed_search(problem.grid, job, none, limits, scratch);
      stats.expansions += found.expansions;
      if (found.end != SearchEnd::Found) continue;
      std::vector<int32_t>& route = routes[robot];
      for (const IndexStep& step : found.path) {
        route.push_back(step.robot);
        route.push_back(step.package);
      }
      std::sort(route.begin(), route.end());
      route.erase(std::unique(route.begin(), route.end()), route.end());
      for (const int32_t cell : route) ++route_use[static_cast<size_t>(cell)];
    }
    keep_off = goals;
    for (size_t cell = 0; cell < keep_off.size(); ++cell)
      if (route_use[cell]) keep_off[cell] = 1;
  }

  // The routes other than the robot's own through its goal: a package there shuts them.
  int32_t routes_shut_by(AgentId robot) const {
    const RobotJob& job = problem.jobs[static_cast<size_t>(robot)];
    if (job.package == FLEET_NO_CELL) return 0;
    const auto& route = routes[static_cast<size_t>(robot)];
    const bool own = std::binary_search(route.begin(), route.end(), job.goal);
    return route_use[static_cast<size_t>(job.goal)] - (own ? 1 : 0);
  }

  // The robot planned together with the one most in its way: when the two
  // find paths together, the other's path is replaced and `found` holds the
  // robot's; else everything stays.
  void plan_together(AgentId robot, AgentId other, std::vector<IndexPath>& paths, TimedResult& found) {
    IndexPath& held = paths[static_cast<size_t>(other)];
    release_path(reservations, held);
    const SearchLimits limits{.expansions = PAIR_CAP, .halt = halt, .keep_clear = &goals};
    PairResult together = pair_search(problem.grid, problem.jobs[static_cast<size_t>(robot)],
                                      problem.jobs[static_cast<size_t>(other)], reservations, limits);
    stats.expansions += together.expansions;
    if (together.end == SearchEnd::Found) {
      held = std::move(together.second);
      found.end = SearchEnd::Found;
      found.path = std::move(together.first);
    }
    reserve_path(reservations, other, held);
  }

  void report(size_t planned) {
    if (!options.progress || Clock::now() < next_report) return;
    next_report = Clock::now() + options.progress_every;
    options.progress({stats.attempts, planned, problem.jobs.size(), best_cost});
  }

  // The robot's path among the reservations: first keeping off the cells of
  // the robots still waiting and off the others' goals at its end, then, when
  // that finds nothing, without those preferences.
  TimedResult plan(AgentId robot, const std::vector<uint8_t>& waiting, uint64_t cap, bool& preferred) {
    const RobotJob& job = problem.jobs[static_cast<size_t>(robot)];
    const std::vector<int32_t>* own_route = careful() ? &routes[static_cast<size_t>(robot)] : nullptr;
    if (own_route)
      for (const int32_t cell : *own_route)
        if (route_use[static_cast<size_t>(cell)] == 1 && !goals[static_cast<size_t>(cell)])
          keep_off[static_cast<size_t>(cell)] = 0;
    SearchLimits limits{
        .expansions = cap, .halt = halt, .avoid = &waiting, .keep_clear = own_route ? &keep_off : &goals};
    TimedResult found = timed_search(problem.grid, job, reservations, limits, scratch);
    if (own_route)
      for (const int32_t cell : *own_route) keep_off[static_cast<size_t>(cell)] = 1;
    stats.expansions += found.expansions;
    preferred = true;
    if (found.end == SearchEnd::Exhausted || found.end == SearchEnd::Capped) {
      limits.avoid = nullptr;
      limits.keep_clear = nullptr;
      preferred = false;
      found = timed_search(problem.grid, job, reservations, limits, scratch);
      stats.expansions += found.expansions;
    }
    return found;
  }

  // Plans the robots in `order`. A robot that finds no path may take the
  // place of the few robots that stood in its way most often: they lose
  // their paths and are planned again right after it. A robot that still
  // finds none is left without a path, standing on its start cells for the
  // others to keep off, and the rest are planned (for the repair of
  // colliding paths to start from); `failed` is then the first of those
  // robots. The reservations are left empty for the next order.
  Attempt attempt(const std::vector<AgentId>& order, uint64_t cap) {
    Attempt result = plan_in_order(order, cap);
    clear_reservations(reservations, result.paths);
    return result;
  }

  Attempt plan_in_order(const std::vector<AgentId>& order, uint64_t cap) {
    Attempt result;
    const int32_t cells = grid_size(problem.grid);
    // The robots not planned yet stand on their start cells; keeping off those
    // while cheaper routes exist leaves them room to start.
    std::vector<uint8_t> waiting(static_cast<size_t>(cells), 0);
    for (const RobotJob& job : problem.jobs) {
      ++waiting[static_cast<size_t>(job.start)];
      if (job.package != FLEET_NO_CELL) ++waiting[static_cast<size_t>(job.package)];
    }
    result.paths.resize(problem.jobs.size());
    std::vector<uint8_t> started(problem.jobs.size(), 0);
    std::vector<uint8_t> deferred(problem.jobs.size(), 0);
    std::vector<AgentId> ousted_by(problem.jobs.size(), -1);
    std::vector<uint32_t> times_ousted(problem.jobs.size(), 0);
    std::deque<AgentId> queue(order.begin(), order.end());
    std::vector<AgentId> second_chance;
    uint64_t repairs = problem.jobs.size();
    const auto mark_waiting = [&](const RobotJob& job, int change) {
      waiting[static_cast<size_t>(job.start)] = static_cast<uint8_t>(waiting[static_cast<size_t>(job.start)] + change);
      if (job.package != FLEET_NO_CELL)
        waiting[static_cast<size_t>(job.package)] =
            static_cast<uint8_t>(waiting[static_cast<size_t>(job.package)] + change);
    };
    while (!queue.empty() || !second_chance.empty()) {
      if (queue.empty()) {
        queue.assign(second_chance.begin(), second_chance.end());
        second_chance.clear();
      }
      const AgentId robot = queue.front();
      queue.pop_front();
      const auto r = static_cast<size_t>(robot);
      const RobotJob& job = problem.jobs[r];
      if (!started[r]) {
        started[r] = 1;
        mark_waiting(job, -1);
      }
      bool preferred = false;
      TimedResult found = plan(robot, waiting, cap, preferred);
      std::vector<AgentId> displaced;
      const std::vector<AgentId> blockers =
          found.end == SearchEnd::Found ? std::vector<AgentId>{} : worst_blockers(scratch, 4 * REPAIR_GROUP);
      if (found.end != SearchEnd::Found && found.end != SearchEnd::Halted && repairs > 0) {
        // Never the robot that just took this one's place, nor one displaced
        // again and again: either would send the repairs round in a circle.
        for (const AgentId other : blockers)
          if (other != ousted_by[r] && times_ousted[static_cast<size_t>(other)] < MOST_OUSTINGS &&
              displaced.size() < REPAIR_GROUP)
            displaced.push_back(other);
        for (const AgentId other : displaced) release_path(reservations, result.paths[static_cast<size_t>(other)]);
        if (!displaced.empty()) found = plan(robot, waiting, cap, preferred);
        if (found.end != SearchEnd::Found) {
          for (const AgentId other : displaced)
            reserve_path(reservations, other, result.paths[static_cast<size_t>(other)]);
          displaced.clear();
        }
      }
      if (found.end != SearchEnd::Found && found.end != SearchEnd::Halted && careful() && !blockers.empty() &&
          !result.paths[static_cast<size_t>(blockers.front())].empty())
        plan_together(robot, blockers.front(), result.paths, found);
      if (found.end != SearchEnd::Found) {
        const bool alone = result.planned == 0 && !preferred;
        if (found.end != SearchEnd::Halted && !alone && !deferred[r]) {
          // Tried again once the others have their paths, standing on its start cells meanwhile.
          deferred[r] = 1;
          started[r] = 0;
          mark_waiting(job, +1);
          second_chance.push_back(robot);
          continue;
        }
        if (!result.failed) {
          result.failed = robot;
          result.failed_end = found.end;
          result.failed_alone = alone;
        }
        if (found.end == SearchEnd::Halted) return result;
        if (started[r]) {
          started[r] = 0;
          mark_waiting(job, +1);
        }
        continue;
      }
      if (!displaced.empty()) --repairs;
      for (auto other = displaced.rbegin(); other != displaced.rend(); ++other) {
        result.paths[static_cast<size_t>(*other)].clear();
        --result.planned;
        ousted_by[static_cast<size_t>(*other)] = robot;
        ++times_ousted[static_cast<size_t>(*other)];
        queue.push_front(*other);
      }
      reserve_path(reservations, robot, found.path);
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
    if (problem.jobs[robot].package != FLEET_NO_CELL) order.push_back(static_cast<AgentId>(robot));
  for (size_t robot = 0; robot < problem.jobs.size(); ++robot)
    if (problem.jobs[robot].package == FLEET_NO_CELL) order.push_back(static_cast<AgentId>(robot));
  return order;
}

bool starts_on_free_cells(const FleetProblem& problem) {
  const auto free = [&](int32_t cell) {
    return cell < problem.grid.height * problem.grid.width && problem.grid.free[static_cast<size_t>(cell)];
  };
  for (const RobotJob& job : problem.jobs)
    if (!free(job.start) || (job.package != FLEET_NO_CELL && !free(job.package))) return false;
  return true;
}

// Robots with packages stay ahead of those without in a shuffled order.
void shuffle_order(std::vector<AgentId>& order, const FleetProblem& problem, SplitMix64& random) {
  std::vector<AgentId> pushers, movers;
  for (const AgentId robot : order)
    (problem.jobs[static_cast<size_t>(robot)].package != FLEET_NO_CELL ? pushers : movers).push_back(robot);
  shuffle(pushers, random);
  shuffle(movers, random);
  order = pushers;
  order.insert(order.end(), movers.begin(), movers.end());
}

// The answer of a run the halt ended before it found a plan.
void end_halted(FleetAnswer& answer, const Halt& halt) {
  const uint64_t count = answer.stats.attempts;
  const std::string when = count == 0   ? "before the first attempt was finished"
                           : count == 1 ? "after 1 attempt"
                                        : "after " + std::to_string(count) + " attempts";
  if (halt.stopped()) {
    answer.outcome = FleetOutcome::Stopped;
    answer.reason = "the search was stopped " + when;
  } else {
    answer.outcome = FleetOutcome::TimeLimit;
    answer.reason = "the time limit was reached " + when;
  }
}

}  // namespace

FleetAnswer fleet_search(const TaskList& tasks, const CellMap& map, const FleetOptions& options) {
  FleetAnswer answer;
  if (tasks.empty()) {
    answer.outcome = FleetOutcome::Plan;
    answer.paths = std::vector<Path>{};
    return answer;
  }
  const Halt halt{options.deadline, options.stop};
  FleetProblem problem = build_fleet_problem(tasks, map, halt);
  if (problem.impossible) {
    answer.outcome = FleetOutcome::Impossible;
    answer.reason = *problem.impossible;
    return answer;
  }
  if (problem.halted) {
    end_halted(answer, halt);
    return answer;
  }
  Solver solver{.problem = problem, .options = options};
  SplitMix64 random{options.seed};
  std::vector<AgentId> order = first_order(problem);
  std::optional<std::vector<IndexPath>> best;
  const auto keep_if_cheapest = [&](std::vector<IndexPath>& paths) {
    const uint64_t cost = cost_of(paths);
    if (!best || cost < *solver.best_cost) {
      best = std::move(paths);
      solver.best_cost = cost;
    }
  };
  uint64_t cap = FIRST_CAP;
  uint64_t bumps = 0;
  // The robots that failed last: one failing again soon means bumping goes round in a circle.
  std::array<AgentId, 4> recent{-1, -1, -1, -1};
  bool halted = false;
  while (solver.stats.attempts < options.attempts) {
    if (halt.due()) {
      halted = true;
      break;
    }
    const bool first = solver.stats.attempts == 0;
    ++solver.stats.attempts;
    Attempt result = solver.attempt(order, cap);
    if (!result.failed) {
      keep_if_cheapest(result.paths);
      if (!options.improve || !options.deadline) break;
      shuffle_order(order, problem, random);
      continue;
    }
    const AgentId failed = *result.failed;
    if (result.failed_end == SearchEnd::Halted) {
      halted = true;
      break;
    }
    if (result.failed_alone && result.failed_end == SearchEnd::Exhausted) {
      answer.outcome = FleetOutcome::Impossible;
      answer.reason = "impossible, robot " + std::to_string(failed) +
                      (problem.jobs[static_cast<size_t>(failed)].package != FLEET_NO_CELL
                           ? ": its package can never reach its goal"
                           : ": it can never keep clear of the others");
      answer.stats = solver.stats;
      return answer;
    }
    if (first && tasks.size() <= SMALL_FLEET && starts_on_free_cells(problem)) {
      // A small fleet that needs its robots to take turns more finely than
      // whole paths allow is what the conflict-based search is good at. It
      // plans only bodies that start on free cells, the only ones the library passes on.
      CoordinatorStats exact_stats;
      auto exact =
          cbs_search(tasks, map, CoordinatorOptions{.deadline = options.deadline, .stop = options.stop}, &exact_stats);
      solver.stats.expansions += exact_stats.planner.push_expansions + exact_stats.planner.idle_expansions;
      if (exact) {
        answer.outcome = FleetOutcome::Plan;
        answer.paths = std::move(exact);
        answer.stats = solver.stats;
        return answer;
      }
    }
    // The order's paths that avoid each other and those of the robots left
    // over, which may collide, are mended together, after the first order
    // and then after every order whose number is a power of two: each gives
    // the repair another start (some knots of a few robots come apart from
    // one start but not from another), while a problem with no plan still
    // tries many orders quickly.
    std::vector<AgentId> colliding;
    if ((solver.stats.attempts & (solver.stats.attempts - 1)) == 0) {
      const RepairBudget budget{
          .expansions = FIRST_CAP,
          .rounds = REPAIR_ROUNDS,
          .stale_rounds = REPAIR_STALE_ROUNDS,
          .total_expansions = std::max(REPAIR_LEAST_EXPANSIONS, problem.jobs.size() * REPAIR_EXPANSIONS_PER_ROBOT),
          .halt = halt};
      const RepairResult repaired = repair_collisions(problem, solver.goals, result.paths, budget, random);
      solver.stats.expansions += repaired.expansions;
      if (repaired.solved) {
        keep_if_cheapest(result.paths);
        if (!options.improve || !options.deadline) break;
        shuffle_order(order, problem, random);
        continue;
      }
      colliding = repaired.colliding;
      if (!colliding.empty() && starts_on_free_cells(problem)) {
        // A knot costs a search of its robots' joint moves, not a new order.
        const KnotBudget knot_budget{
            .iterations = KNOT_ITERATIONS,
            .rounds = KNOT_ROUNDS,
            .grow_by = KNOT_GROWTH,
            .fixings_per_configuration = KNOT_FIXINGS,
            .timeless = true,
            .expansions = FIRST_CAP,
            .bytes = KNOT_BYTES,
            .halt = halt};
        if (!solver.joint) solver.joint = joint_scratch(problem);
        const KnotResult untied = untie_knot(problem, solver.goals, result.paths, colliding, knot_budget, *solver.joint);
        solver.stats.expansions += untied.iterations + untied.expansions;
        if (untied.halted) {
          halted = true;
          break;
        }
        if (untied.solved) {
          keep_if_cheapest(result.paths);
          if (!options.improve || !options.deadline) break;
          shuffle_order(order, problem, random);
          continue;
        }
      }
    }
    if (first) {
      add_state_distances(problem, halt);
      if (!problem.states.empty()) {
        solver.take_care();
        // The pushers whose goals shut the fewest routes go first.
        std::stable_sort(order.begin(), order.end(), [&](AgentId a, AgentId b) {
          const bool pushes_a = problem.jobs[static_cast<size_t>(a)].package != FLEET_NO_CELL;
          const bool pushes_b = problem.jobs[static_cast<size_t>(b)].package != FLEET_NO_CELL;
          if (pushes_a != pushes_b) return pushes_a;
          return solver.routes_shut_by(a) < solver.routes_shut_by(b);
        });
        continue;
      }
    }
    if (order.front() == failed && result.failed_end == SearchEnd::Capped) cap = std::min(cap * 2, LONGEST_CAP);
    if (++bumps % BUMPS_BEFORE_SHUFFLE == 0 || std::find(recent.begin(), recent.end(), failed) != recent.end()) {
      shuffle_order(order, problem, random);
    }
    // The robots the repair could not pull apart go first, the one that failed first ahead of them.
    colliding.erase(std::remove(colliding.begin(), colliding.end(), failed), colliding.end());
    colliding.insert(colliding.begin(), failed);
    for (const AgentId robot : colliding) order.erase(std::find(order.begin(), order.end(), robot));
    order.insert(order.begin(), colliding.begin(), colliding.end());
    recent[bumps % recent.size()] = failed;
  }
  answer.stats = solver.stats;
  if (best) {
    answer.outcome = FleetOutcome::Plan;
    answer.paths.emplace();
    for (const auto& path : *best) answer.paths->push_back(to_path(problem.grid, path));
    return answer;
  }
  if (halted) {
    end_halted(answer, halt);
  } else {
    answer.outcome = FleetOutcome::AttemptsSpent;
    answer.reason = "the budget of " + std::to_string(options.attempts) + " attempts was spent";
  }
  return answer;
}
