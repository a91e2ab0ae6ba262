/*
 * Plans one robot by A* over time, robot cell and package cell. timed_search resets the scratch,
 * adds the start node and hands a Run to the shared best-first loop, which tests nodes taken off
 * the open list with is_goal and expands those that fail it. expand checks the moves against the
 * reservations and gives the allowed ones to add, which prunes, records and queues them. Refusals
 * by reservations are counted per robot in the scratch, where worst_blockers reads them until the
 * next search resets them.
 */
#include "fleet/timed_search.h"

#include <algorithm>

#include "fleet/push_distance.h"
#include "fleet/robot_moves.h"
#include "fleet/search_loop.h"
#include "fleet/seen_set.h"

namespace {

struct Run {
  const FleetGrid& grid;
  const RobotJob& job;
  const Reservations& reservations;
  const SearchLimits& limits;
  TimedScratch& scratch;
  SeenSet seen;
  int32_t settle_time;  // from this step on nothing but parked robots remains, so states repeat
  bool clipped = false;

  bool enterable(int32_t cell) const { return !(limits.avoid && (*limits.avoid)[static_cast<size_t>(cell)]); }

  bool is_goal(const TimedScratch::Node& node) const {
    return path_may_end(reservations, job, limits.keep_clear, node.time, node.robot, node.package);
  }

  void add(int32_t time, int32_t robot, int32_t package, int32_t parent) {
    if (time > LAST_TIME) {
      clipped = true;
      return;
    }
    // With settle_time 10, the same cells reached at steps 12 and 15 are one state of time 10, and
    // the recorded 12 turns the 15 away. Waiting therefore cannot make new states without end.
    const TimedScratch::State state{robot, package, std::min(time, settle_time)};
    // A state reached before at this step or earlier is dropped whatever its
    // bound; without a longest path no bound has another effect, so its
    // bound need not be known.
    const size_t slot = seen.find(state);
    const TimedScratch::Seen& known = scratch.seen[slot];
    if (limits.longest == NEVER && known.stamp == scratch.stamp && known.value <= time) return;
    int32_t priority = time;
    if (job.package != FLEET_NO_CELL) {
      // A moved package stands on the map: one off it never gets past the start check.
      const int32_t moves = moves_to_goal(grid, job, robot, package);
      if (moves == NO_WAY) return;
      // The priority is never below the step after the goal's last claim: at time 5 with 3 moves
      // left and a last claim at 9, max(3, 5) gives 10.
      priority += std::max(moves, reservations.last_claim[static_cast<size_t>(job.goal)] + 1 - time);
    }
    if (priority >= limits.longest) {
      clipped = true;
      return;
    }
    // Recording may grow the seen set and move its entries, so neither `slot` nor `known` holds
    // after this.
    if (!seen.improve_at(slot, state, time)) return;
    scratch.nodes.push_back({time, robot, package, parent});
    open_push(scratch.open, {priority, time, static_cast<int32_t>(scratch.nodes.size()) - 1});
  }

  // True when `robot` holds nothing in the way; otherwise counts it as a blocker.
  bool clear(AgentId robot) {
    if (robot < 0) return true;
    const auto r = static_cast<size_t>(robot);
    if (r >= scratch.blocked.size()) scratch.blocked.resize(r + 1, 0);
    // Only the first hit lists the robot, so `blockers` names each robot once.
    if (scratch.blocked[r]++ == 0) scratch.blockers.push_back(robot);
    return false;
  }
  bool free_at(int32_t time, int32_t cell) { return clear(occupant(reservations, time, cell)); }
  bool no_swap(int32_t time, int32_t from, int32_t to) { return clear(swapper(reservations, time, from, to)); }

  void expand(int32_t index) {
    // A copy, because add() appends to scratch.nodes and may move them while the checks below
    // still read this node.
    const TimedScratch::Node node = scratch.nodes[static_cast<size_t>(index)];
    const int32_t next = node.time + 1;
    const bool pushing = job.package != FLEET_NO_CELL;
    // The package's cell is asked about only once the robot's is free, so a refused wait counts
    // one blocker.
    const auto may_wait = [&] { return free_at(next, node.robot) && (!pushing || free_at(next, node.package)); };
    const auto may_enter = [&](int32_t from, int32_t to) {
      return enterable(to) && free_at(next, to) && no_swap(next, from, to);
    };
    const auto package_may_stay = [&] { return free_at(next, node.package); };
    const auto visit = [&](int32_t robot, int32_t package) { add(next, robot, package, index); };
    for_each_move(grid, pushing, node.robot, node.package, may_wait, may_enter, package_may_stay, may_enter, visit);
  }
};

}  // namespace

TimedResult timed_search(const FleetGrid& grid, const RobotJob& job, const Reservations& reservations,
                         const SearchLimits& limits, TimedScratch& scratch) {
  TimedResult result;
  start_seen_set(scratch);
  scratch.nodes.clear();
  open_clear(scratch.open);
  // Counts above 0 belong to listed blockers only, so zeroing these resets them all; it must come
  // before the list is cleared.
  for (const AgentId robot : scratch.blockers) scratch.blocked[static_cast<size_t>(robot)] = 0;
  scratch.blockers.clear();
  Run run{grid, job, reservations, limits, scratch, SeenSet{scratch}, reservations.latest_claim + 1};
  const int32_t package = job.package == FLEET_NO_CELL ? job.start : job.package;
  if (job.package != FLEET_NO_CELL && reservations.parked_since[static_cast<size_t>(job.goal)] != NEVER) {
    // Another robot ends on the goal: it alone is in the way.
    run.clear(reservations.parked_by[static_cast<size_t>(job.goal)]);
    // The result is still the default one, Exhausted with no expansions, and worst_blockers names
    // just the parked robot.
    return result;
  }
  if (job.package != FLEET_NO_CELL && job.package != job.goal && job.package >= grid.height * grid.width) return result;
  run.add(limits.start_time, job.start, package, -1);
  const uint64_t cap = limits.avoid ? std::min(limits.expansions, limits.avoid_expansions) : limits.expansions;
  return run_best_first(run, scratch, cap, limits.halt);
}

std::vector<AgentId> worst_blockers(const TimedScratch& scratch, size_t count) {
  std::vector<AgentId> worst = scratch.blockers;
  const auto hits = [&](AgentId robot) { return scratch.blocked[static_cast<size_t>(robot)]; };
  std::sort(worst.begin(), worst.end(),
            [&](AgentId a, AgentId b) { return hits(a) != hits(b) ? hits(a) > hits(b) : a < b; });
  if (worst.size() > count) worst.resize(count);
  return worst;
}
