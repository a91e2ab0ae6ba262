#include "fleet/repair_search.h"

#include <algorithm>

#include "fleet/path_end.h"
#include "fleet/search_loop.h"
#include "fleet/seen_set.h"

namespace {

struct Run {
  const FleetGrid& grid;
  const RobotJob& job;
  AgentId self;
  const PathTable& table;
  const RepairLimits& limits;
  TimedScratch& scratch;
  SeenSet seen;
  int32_t settle_time;  // from this step on nothing but resting robots remains, so states repeat
  bool clipped = false;

  int32_t last_claim(int32_t cell) const { return table.last_claim[static_cast<size_t>(cell)]; }

  // The robot never comes to rest where another rests: that collision would
  // last for good, and a robot can always rest elsewhere; only a package may
  // have to, on its goal.
  bool is_goal(const TimedScratch::Node& node) const {
    if (!may_end_on(limits.keep_clear, job, node.robot)) return false;
    if (anyone_parked(table, node.robot)) return false;
    // Others' rests are collisions this search weighs, not walls: only their passing claims count.
    const auto clear = [&](int32_t cell) { return stays_clear(node.time, last_claim(cell), FOR_GOOD); };
    return path_may_end_at(node.time, {}, job.package != FLEET_NO_CELL, job.goal, node.robot, node.package, clear);
  }

  int32_t at(int32_t time, int32_t cell) const { return holders_at(table, time, cell, self); }
  int32_t swap(int32_t time, int32_t from, int32_t to) const { return swaps_at(table, time, from, to, self); }

  void add(int32_t time, int32_t robot, int32_t package, int32_t parent, int32_t collisions) {
    if (time > LAST_TIME) {
      clipped = true;
      return;
    }
    if (limits.penalty == NO_COLLISIONS && collisions > 0) return;
    // Cut as the bounds are, so that cost and bound add up in 32 bits; only
    // a path through a billion steps' worth of collisions is cut.
    const auto cost = static_cast<int32_t>(
        std::min<int64_t>(MOST_MOVES, (parent < 0 ? 0 : int64_t{scratch.costs[static_cast<size_t>(parent)]} + 1) +
                                          int64_t{limits.penalty} * collisions));
    const TimedScratch::State state{robot, package, std::min(time, settle_time)};
    // A state reached before at no higher cost is dropped whatever its bound, so its bound need not be known.
    const size_t slot = seen.find(state);
    const TimedScratch::Seen& known = scratch.seen[slot];
    if (known.stamp == scratch.stamp && known.value <= cost) return;
    int32_t estimate = 0;
    if (job.package != FLEET_NO_CELL) {
      // A moved package stands on the map: one off it never gets past the start check.
      const int32_t moves = moves_to_goal(grid, job, robot, package);
      if (moves == NO_WAY) return;
      estimate = std::max(moves, last_claim(job.goal) + 1 - time);
    }
    seen.improve_at(slot, state, cost);
    scratch.nodes.push_back({time, robot, package, parent});
    scratch.costs.push_back(cost);
    open_push(scratch.open, {cost + estimate, time, static_cast<int32_t>(scratch.nodes.size()) - 1});
  }

  void expand(int32_t index) {
    const TimedScratch::Node node = scratch.nodes[static_cast<size_t>(index)];
    const int32_t next = node.time + 1;
    const bool pushing = job.package != FLEET_NO_CELL;
    const int32_t package_stays = pushing ? at(next, node.package) : 0;
    add(next, node.robot, pushing ? node.package : node.robot, index, at(next, node.robot) + package_stays);
    for (int direction = 0; direction < 4; ++direction) {
      const int32_t cell = neighbour(grid, node.robot, direction);
      if (cell == FLEET_NO_CELL) continue;
      const int32_t step = at(next, cell) + swap(next, node.robot, cell);
      if (!pushing) {
        add(next, cell, cell, index, step);
      } else if (cell != node.package) {
        add(next, cell, node.package, index, step + package_stays);
      } else {
        const int32_t beyond = neighbour(grid, node.package, direction);
        if (beyond != FLEET_NO_CELL) add(next, cell, beyond, index, step + at(next, beyond) + swap(next, cell, beyond));
      }
    }
  }
};

}  // namespace

namespace {

TimedResult run_search(Run& run, TimedScratch& scratch, const RepairLimits& limits) {
  TimedResult result = run_best_first(run, scratch, limits.expansions, limits.halt, scratch.expanded);
  scratch.expanded = result.expansions;
  scratch.clipped = run.clipped;
  return result;
}

}  // namespace

TimedResult repair_search(const FleetGrid& grid, const RobotJob& job, AgentId robot, const PathTable& table,
                          const RepairLimits& limits, TimedScratch& scratch) {
  TimedResult result;
  scratch.expanded = 0;
  scratch.clipped = false;
  if (job.package != FLEET_NO_CELL && job.package != job.goal && job.package >= grid.height * grid.width) return result;
  start_seen_set(scratch);
  scratch.nodes.clear();
  scratch.costs.clear();
  open_clear(scratch.open);
  Run run{grid, job, robot, table, limits, scratch, SeenSet{scratch}, table.latest_claim + 1};
  const int32_t package = job.package == FLEET_NO_CELL ? job.start : job.package;
  run.add(0, job.start, package, -1, run.at(0, job.start) + (package != job.start ? run.at(0, package) : 0));
  return run_search(run, scratch, limits);
}

TimedResult resume_repair_search(const FleetGrid& grid, const RobotJob& job, AgentId robot, const PathTable& table,
                                 const RepairLimits& limits, TimedScratch& scratch) {
  Run run{grid, job, robot, table, limits, scratch, SeenSet{scratch}, table.latest_claim + 1, scratch.clipped};
  return run_search(run, scratch, limits);
}
