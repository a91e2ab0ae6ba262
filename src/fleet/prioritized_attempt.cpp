#include <deque>

#include "fleet/fleet_steps.h"
#include "fleet/pair_search.h"

namespace {

// A robot planned together with another expands at most this many pairs of states.
constexpr uint64_t PAIR_CAP = uint64_t{1} << 17;
// A robot without a path may displace this many of the robots in its way.
constexpr size_t REPAIR_GROUP = 2;
// A robot loses its path to others at most this many times in one attempt.
constexpr uint32_t MOST_OUSTINGS = 4;

// The robot's path among the reservations: first keeping off the cells of
// the robots still waiting and off the others' goals at its end (in careful
// mode off the others' routes too), then, when that finds nothing, without
// those preferences.
TimedResult plan(FleetState& state, AgentId robot, const std::vector<uint8_t>& waiting, bool& preferred) {
  const RobotJob& job = state.problem.jobs[static_cast<size_t>(robot)];
  CarefulRoutes& careful = state.careful;
  const std::vector<int32_t>* own_route = is_careful(state) ? &careful.routes[static_cast<size_t>(robot)] : nullptr;
  if (own_route)
    for (const int32_t cell : *own_route)
      if (careful.route_use[static_cast<size_t>(cell)] == 1 && !state.goals[static_cast<size_t>(cell)])
        careful.keep_off[static_cast<size_t>(cell)] = 0;
  SearchLimits limits{.expansions = state.cap,
                      .halt = state.halt,
                      .avoid = &waiting,
                      .keep_clear = own_route ? &careful.keep_off : &state.goals};
  TimedResult found = timed_search(state.problem.grid, job, state.reservations, limits, state.scratch);
  if (own_route)
    for (const int32_t cell : *own_route) careful.keep_off[static_cast<size_t>(cell)] = 1;
  state.stats.expansions += found.expansions;
  preferred = true;
  if (found.end == SearchEnd::Exhausted || found.end == SearchEnd::Capped) {
    limits.avoid = nullptr;
    limits.keep_clear = nullptr;
    preferred = false;
    found = timed_search(state.problem.grid, job, state.reservations, limits, state.scratch);
    state.stats.expansions += found.expansions;
  }
  return found;
}

// The robot planned together with the one most in its way: when the two
// find paths together, the other's path is replaced and `found` holds the
// robot's; else everything stays.
void plan_together(FleetState& state, AgentId robot, AgentId other, TimedResult& found) {
  IndexPath& held = state.paths[static_cast<size_t>(other)];
  release_path(state.reservations, held);
  const SearchLimits limits{.expansions = PAIR_CAP, .halt = state.halt, .keep_clear = &state.goals};
  PairResult together = pair_search(state.problem.grid, state.problem.jobs[static_cast<size_t>(robot)],
                                    state.problem.jobs[static_cast<size_t>(other)], state.reservations, limits);
  state.stats.expansions += together.expansions;
  if (together.end == SearchEnd::Found) {
    held = std::move(together.second);
    found.end = SearchEnd::Found;
    found.path = std::move(together.first);
  }
  reserve_path(state.reservations, other, held);
}

// Plans the order; returns early only at the halt. The reservations then
// hold every path planned.
void plan_in_order(FleetState& state) {
  const FleetProblem& problem = state.problem;
  const size_t robots = problem.jobs.size();
  // The robots not planned yet stand on their start cells; keeping off those
  // while cheaper routes exist leaves them room to start.
  std::vector<uint8_t> waiting(static_cast<size_t>(grid_size(problem.grid)), 0);
  for (const RobotJob& job : problem.jobs) {
    ++waiting[static_cast<size_t>(job.start)];
    if (job.package != FLEET_NO_CELL) ++waiting[static_cast<size_t>(job.package)];
  }
  std::vector<uint8_t> started(robots, 0);
  std::vector<uint8_t> deferred(robots, 0);
  std::vector<AgentId> ousted_by(robots, -1);
  std::vector<uint32_t> times_ousted(robots, 0);
  std::deque<AgentId> queue(state.order.begin(), state.order.end());
  std::vector<AgentId> second_chance;
  uint64_t repairs = robots;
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
    TimedResult found = plan(state, robot, waiting, preferred);
    std::vector<AgentId> displaced;
    const std::vector<AgentId> blockers =
        found.end == SearchEnd::Found ? std::vector<AgentId>{} : worst_blockers(state.scratch, 4 * REPAIR_GROUP);
    if (found.end != SearchEnd::Found && found.end != SearchEnd::Halted && repairs > 0) {
      // Never the robot that just took this one's place, nor one displaced
      // again and again: either would send the repairs round in a circle.
      for (const AgentId other : blockers)
        if (other != ousted_by[r] && times_ousted[static_cast<size_t>(other)] < MOST_OUSTINGS &&
            displaced.size() < REPAIR_GROUP)
          displaced.push_back(other);
      for (const AgentId other : displaced) release_path(state.reservations, state.paths[static_cast<size_t>(other)]);
      if (!displaced.empty()) found = plan(state, robot, waiting, preferred);
      if (found.end != SearchEnd::Found) {
        for (const AgentId other : displaced)
          reserve_path(state.reservations, other, state.paths[static_cast<size_t>(other)]);
        displaced.clear();
      }
    }
    if (found.end != SearchEnd::Found && found.end != SearchEnd::Halted && is_careful(state) && !blockers.empty() &&
        !state.paths[static_cast<size_t>(blockers.front())].empty())
      plan_together(state, robot, blockers.front(), found);
    if (found.end != SearchEnd::Found) {
      const bool alone = state.planned == 0 && !preferred;
      if (found.end != SearchEnd::Halted && !alone && !deferred[r]) {
        // Tried again once the others have their paths, standing on its start cells meanwhile.
        deferred[r] = 1;
        started[r] = 0;
        mark_waiting(job, +1);
        second_chance.push_back(robot);
        continue;
      }
      if (!state.failure) state.failure = AttemptFailure{.robot = robot, .end = found.end, .alone = alone};
      if (found.end == SearchEnd::Halted) return;
      if (started[r]) {
        started[r] = 0;
        mark_waiting(job, +1);
      }
      continue;
    }
    if (!displaced.empty()) --repairs;
    for (auto other = displaced.rbegin(); other != displaced.rend(); ++other) {
      state.paths[static_cast<size_t>(*other)].clear();
      --state.planned;
      ousted_by[static_cast<size_t>(*other)] = robot;
      ++times_ousted[static_cast<size_t>(*other)];
      queue.push_front(*other);
    }
    reserve_path(state.reservations, robot, found.path);
    state.paths[r] = std::move(found.path);
    ++state.planned;
    report_progress(state);
  }
}

}  // namespace

StepEnd prioritized_attempt(FleetState& state) {
  state.paths.assign(state.problem.jobs.size(), {});
  state.planned = 0;
  state.failure.reset();
  state.colliding.clear();
  plan_in_order(state);
  clear_reservations(state.reservations, state.paths);
  if (!state.failure) {
    keep_plan(state);
    return StepEnd::Planned;
  }
  const AttemptFailure& failure = *state.failure;
  if (failure.end == SearchEnd::Halted) {
    state.halted = true;
    return StepEnd::Halted;
  }
  if (failure.alone && failure.end == SearchEnd::Exhausted) {
    state.impossible = "impossible, robot " + std::to_string(failure.robot) +
                       (state.problem.jobs[static_cast<size_t>(failure.robot)].package != FLEET_NO_CELL
                            ? ": its package can never reach its goal"
                            : ": it can never keep clear of the others");
    return StepEnd::Impossible;
  }
  return StepEnd::Unplanned;
}
