/*
 * Plans one step for the whole fleet by letting robots claim cells for the next step and
 * recursively ask whoever stands in the way. pibt_step records who holds which cell now, then
 * gives each robot not yet planned a turn through plan_robot. Nested turns see one another through
 * the claims in `reserved` and the tentative moves in `step.next`, so both must be in place before
 * a turn asks another robot.
 */
#include "lifelong/pibt_step.h"

#include <array>

#include "lifelong/aisle_locks.h"
#include "lifelong/baseline.h"

namespace {

struct Planning {
  const RankContext& context;
  const std::vector<RobotState>& robots;
  const std::vector<uint64_t>& draws;
  std::vector<RankMemory>& memory;
  PibtScratch& scratch;
  PibtStep& step;
};

WindowStep staying(const RobotState& robot) { return {robot.cell, lasting_package(robot)}; }

bool free_next(const Planning& planning, const WindowStep& to) {
  for (const int32_t cell : {to.robot, to.package})
    if (cell != NOWHERE && planning.scratch.reserved[static_cast<size_t>(cell)] >= 0) return false;
  return true;
}

void reserve(Planning& planning, int32_t id, const WindowStep& to) {
  for (const int32_t cell : {to.robot, to.package})
    if (cell != NOWHERE) {
      planning.scratch.reserved[static_cast<size_t>(cell)] = id;
      planning.scratch.touched.push_back(cell);
    }
}

// Clears only cells that still carry `id`. Say robot 3 claims cell 7 from robot 5 and 5 has to
// wait: 5 writes itself over the claim on cell 7, and 3 then drops its other claim but leaves that
// one standing.
void release(Planning& planning, int32_t id, const WindowStep& to) {
  for (const int32_t cell : {to.robot, to.package})
    if (cell != NOWHERE && planning.scratch.reserved[static_cast<size_t>(cell)] == id)
      planning.scratch.reserved[static_cast<size_t>(cell)] = -1;
}

// Whether robot `other`, already planned or being planned, moves a body from `entered` to `from`.
bool swaps_with(const Planning& planning, int32_t other, int32_t entered, int32_t from) {
  const RobotState& robot = planning.robots[static_cast<size_t>(other)];
  const WindowStep& next = planning.step.next[static_cast<size_t>(other)];
  return (robot.cell == entered && next.robot == from) || (lasting_package(robot) == entered && next.package == from);
}

// A robot's turn: true when it took a move, false when it had to wait.
bool plan_robot(Planning& planning, int32_t id) {
  PibtScratch& scratch = planning.scratch;
  const size_t at = static_cast<size_t>(id);
  const RobotState& robot = planning.robots[at];
  // Set before any asking: only robots with status 0 are asked, so a robot has at most one turn
  // per step and a chain of requests ends.
  scratch.status[at] = 1;
  ++planning.step.expansions;
  std::array<RankedMove, 5> moves;
  const size_t count =
      ranked_moves(planning.context, robot, planning.memory[at], planning.draws[at], scratch.rank, moves);
  for (size_t m = 0; m < count; ++m) {
    const RankedMove& move = moves[m];
    if (!free_next(planning, move.to)) continue;
    const bool push = move.to.package != NOWHERE && move.to.package != lasting_package(robot);
    AisleLocks* locks = planning.context.locks;
    if (push && locks && !push_keeps_way(*locks, id, move.to.package, move.heading)) continue;
    int32_t other = -1;
    if (move.entered != NOWHERE) {
      other = scratch.holder[static_cast<size_t>(move.entered)];
      // A holder that already has its move is followed without asking, unless the two would trade
      // places. So a ring can close: A enters B's cell, B enters C's, and C may enter A's, because
      // A goes to B's cell and not to C's.
      if (other >= 0 && scratch.status[static_cast<size_t>(other)] != 0 &&
          swaps_with(planning, other, move.entered, move.from))
        continue;
    }
    reserve(planning, id, move.to);
    // Must be written before the request below, since swaps_with reads it for a robot still in its
    // turn.
    planning.step.next[at] = move.to;
    if (push && locks) count_push(*locks, id, move.to.package, move.heading, 1);
    if (other >= 0 && scratch.status[static_cast<size_t>(other)] == 0 && !plan_robot(planning, other)) {
      release(planning, id, move.to);
      if (push && locks) count_push(*locks, id, move.to.package, move.heading, -1);
      continue;
    }
    scratch.status[at] = 2;
    return true;
  }
  // Nothing else is free: only a robot that asked it can hold its cells, and that one must look elsewhere.
  planning.step.next[at] = staying(robot);
  reserve(planning, id, planning.step.next[at]);
  scratch.status[at] = 2;
  return false;
}

}  // namespace

PibtStep pibt_step(const RankContext& context, const std::vector<RobotState>& robots, const std::vector<int32_t>& order,
                   const std::vector<uint64_t>& draws, const PibtLimits& limits, std::vector<RankMemory>& memory,
                   PibtScratch& scratch) {
  const size_t cells = context.map->free.size();
  if (scratch.holder.size() != cells) {
    scratch.holder.assign(cells, -1);
    scratch.reserved.assign(cells, -1);
  }
  // Clears by the list of cells written in the last call, so the cost follows the fleet and not
  // the map; a cell listed twice does no harm.
  for (const int32_t cell : scratch.touched) {
    scratch.holder[static_cast<size_t>(cell)] = -1;
    scratch.reserved[static_cast<size_t>(cell)] = -1;
  }
  scratch.touched.clear();
  scratch.status.assign(robots.size(), 0);
  PibtStep step;
  step.next.resize(robots.size());
  for (size_t id = 0; id < robots.size(); ++id) {
    // Stands for robots that get no turn. Their cells are not taken meanwhile, as a move into one
    // asks its holder first.
    step.next[id] = staying(robots[id]);
    for (const int32_t cell : {robots[id].cell, lasting_package(robots[id])})
      if (cell != NOWHERE) {
        scratch.holder[static_cast<size_t>(cell)] = static_cast<int32_t>(id);
        scratch.touched.push_back(cell);
      }
  }
  Planning planning{context, robots, draws, memory, scratch, step};
  bool halted = false;
  for (const int32_t id : order) {
    if (scratch.status[static_cast<size_t>(id)] != 0) continue;
    // Checked only between turns started here, so a chain may overrun: with a limit of 100 and 99
    // used, a turn that draws in five robots ends at 104.
    if (!halted && limits.expansions && step.expansions >= *limits.expansions) halted = true;
    if (!halted && limits.deadline && std::chrono::steady_clock::now() >= *limits.deadline) halted = true;
    if (halted) {
      ++step.left_waiting;
      continue;
    }
    plan_robot(planning, id);
  }
  std::vector<WindowStep> now(robots.size()), stay(robots.size());
  for (size_t id = 0; id < robots.size(); ++id) {
    now[id] = {robots[id].cell, robots[id].package};
    stay[id] = staying(robots[id]);
  }
  std::vector<WindowStep> settled = settle_moves(now, step.next, stay, static_cast<int32_t>(cells));
  for (size_t id = 0; id < robots.size(); ++id)
    if (!(settled[id] == step.next[id])) ++step.settled_back;
  step.next = std::move(settled);
  return step;
}
