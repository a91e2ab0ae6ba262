#include "lifelong/move_ranking.h"

#include <algorithm>
#include <limits>

#include "lifelong/detour_distances.h"
#include "lifelong/side_distances.h"
#include "model/random.h"

namespace {

constexpr uint32_t FAR_COST = 1u << 20;
// The key of a move that must not be taken; every other key is far below it.
constexpr uint64_t DROPPED = UINT64_MAX / 2;
// A pusher this near its package (walking steps) ranks by the walk round it from then on.
constexpr uint16_t NEAR_WALK = 6;
// A pusher driven this far from its package (by others) walks back by the walking distance again.
constexpr int32_t FAR_AGAIN = 16;
// The ranking field round a package is settled over at most this many cells.
constexpr size_t FIELD_CELLS = 1 << 14;
// The cost of stepping into a cell another robot's package holds.
constexpr uint64_t STANDING_PACKAGE = 6;
// What a push into another package costs beyond its distance when no side is free to push from instead.
constexpr uint32_t BLOCKED_PUSH = 8;
// Steps a robot waits without its cost falling before its ranking gets a random share.
constexpr uint32_t STALL_STEPS = 4;
// The largest random share, in steps of cost.
constexpr uint64_t STALL_SPREAD = 4;
// Steps a package stands still before its pusher's ranking gets a random share that grows with the wait.
// Steps a package stands still before its pusher plans round the other packages.
constexpr uint32_t DETOUR_AFTER = 3;
// Steps a way round is kept; one made this long ago is made again while the package is still held up.
constexpr uint32_t DETOUR_LIFE = 48;
constexpr uint32_t DETOUR_REFRESH = 8;
// What a push that the way round does not know costs beyond its static distance.
constexpr uint32_t OFF_DETOUR = 64;
// Maps of more cells make no ways round: one search over the whole map costs more than a step.
constexpr size_t DETOUR_MOST_CELLS = size_t{1} << 20;

uint32_t walk_or_far(const DistanceTable& table, int32_t cell) {
  const uint16_t d = table[static_cast<size_t>(cell)];
  return d == TOO_FAR ? FAR_COST : d;
}

// The walk by the table, or while the table waits to be built, the Manhattan distance (never more).
uint32_t walk_or_guess(const CompetitionMap& map, const DistanceTable* table, int32_t cell, int32_t target) {
  return table ? walk_or_far(*table, cell) : static_cast<uint32_t>(manhattan(map, cell, target));
}

uint32_t fresh_stamp(RankScratch& scratch, size_t cells) {
  if (scratch.stamp.size() != cells) {
    scratch.stamp.assign(cells, 0);
    scratch.cost.assign(cells, 0);
    scratch.stamp_now = 0;
  }
  if (++scratch.stamp_now == 0) {
    std::fill(scratch.stamp.begin(), scratch.stamp.end(), 0);
    scratch.stamp_now = 1;
  }
  return scratch.stamp_now;
}

// The steps to finish from each cell near the robot while the package stays
// on `package`: the walk, not through the package, to a side plus that
// side's distance. A search from the four sides at once, each starting at
// its distance, settled until the robot's cell and every cell one step
// dearer are known; a cell left unsettled costs more than those.
struct Field {
  uint32_t robot_cost = FAR_COST;
  uint32_t beyond = FAR_COST;  // the cost of an unsettled cell
};

// Whether another robot's package stands on `cell` now: it moves only when that robot pushes it.
bool others_package(const RankContext& context, int32_t cell, int32_t package) {
  if (cell == NOWHERE || cell == package) return false;
  const int32_t other = (*context.holder)[static_cast<size_t>(cell)];
  return other >= 0 && (*context.robots)[static_cast<size_t>(other)].cell != cell;
}

Field approach_field(const RankContext& context, const DistanceTable& sides, int32_t package, int32_t robot,
                     RankScratch& scratch) {
  const CompetitionMap& map = *context.map;
  const uint32_t now = fresh_stamp(scratch, map.free.size());
  auto& heap = scratch.heap;
  heap.clear();
  const auto greater = [](const auto& a, const auto& b) { return a > b; };
  const auto offer = [&](int32_t cell, uint32_t cost) {
    const size_t at = static_cast<size_t>(cell);
    if (scratch.stamp[at] == now && scratch.cost[at] <= cost) return;
    scratch.stamp[at] = now;
    scratch.cost[at] = cost;
    heap.push_back({cost, cell});
    std::push_heap(heap.begin(), heap.end(), greater);
  };
  scratch.stamp[static_cast<size_t>(package)] = now;
  scratch.cost[static_cast<size_t>(package)] = 0;  // never entered: its cost is never read as a walk
  // A side whose push runs into another package is worth a walk round to a side whose push is free.
  std::array<uint32_t, 4> value{};
  std::array<bool, 4> open{};
  for (int side = 0; side < 4; ++side) {
    const int32_t cell = pushing_cell(map, package, side);
    const uint16_t d = side_distance(sides, package, side);
    value[static_cast<size_t>(side)] = d == TOO_FAR ? FAR_COST : d;
    open[static_cast<size_t>(side)] = cell != NOWHERE && d != TOO_FAR && !others_package(context, cell, package);
  }
  std::array<uint32_t, 4> dynamic = value;
  for (int side = 0; side < 4; ++side) {
    const Heading h = HEADINGS[static_cast<size_t>(side)];
    if (!open[static_cast<size_t>(side)] || !others_package(context, next_cell(map, package, h), package)) continue;
    uint32_t best = value[static_cast<size_t>(side)] + BLOCKED_PUSH;
    for (int other = 0; other < 4; ++other) {
      if (other == side || !open[static_cast<size_t>(other)]) continue;
      if (others_package(context, next_cell(map, package, HEADINGS[static_cast<size_t>(other)]), package)) continue;
      const uint16_t walk = around_cost(*context.tables, package, side, other);
      if (walk != TOO_FAR) best = std::min(best, walk + value[static_cast<size_t>(other)]);
    }
    dynamic[static_cast<size_t>(side)] = best;
  }
  for (int side = 0; side < 4; ++side)
    if (open[static_cast<size_t>(side)]) offer(pushing_cell(map, package, side), dynamic[static_cast<size_t>(side)]);
  Field field;
  size_t settled = 0;
  while (!heap.empty() && settled < FIELD_CELLS) {
    std::pop_heap(heap.begin(), heap.end(), greater);
    const auto [cost, cell] = heap.back();
    heap.pop_back();
    if (scratch.cost[static_cast<size_t>(cell)] != cost) continue;
    if (field.robot_cost != FAR_COST && cost > field.robot_cost + 1) break;
    ++settled;
    if (cell == robot) field.robot_cost = cost;
    for (const Heading d : HEADINGS) {
      const int32_t next = next_cell(map, cell, d);
      if (next != NOWHERE && next != package && !others_package(context, next, package)) offer(next, cost + 1);
    }
  }
  field.beyond = field.robot_cost == FAR_COST ? FAR_COST : field.robot_cost + 2;
  return field;
}

uint32_t field_cost(const RankScratch& scratch, const Field& field, int32_t cell) {
  const size_t at = static_cast<size_t>(cell);
  if (scratch.stamp[at] != scratch.stamp_now) return field.beyond;
  return std::min(scratch.cost[at], field.beyond);
}

uint32_t min_side(const DistanceTable& sides, int32_t package) {
  uint32_t best = FAR_COST;
  for (int side = 0; side < 4; ++side) {
    const uint16_t d = side_distance(sides, package, side);
    if (d != TOO_FAR) best = std::min<uint32_t>(best, d);
  }
  return best;
}

// The other robots' packages standing now, as walls.
void mark_packages(const RankContext& context, int32_t own, uint8_t value, std::vector<uint8_t>& walls) {
  for (const RobotState& other : *context.robots) {
    const int32_t cell = lasting_package(other);
    if (cell != NOWHERE && cell != own) walls[static_cast<size_t>(cell)] = value;
  }
}

// The table a held-up pusher ranks by: a way round the standing packages, made or refreshed now, or none.
const DistanceTable* detour_for(const RankContext& context, int32_t package, int32_t goal, RankMemory& memory,
                                RankScratch& scratch) {
  if (memory.held_at == package) {
    ++memory.held;
  } else {
    memory.held_at = package;
    memory.held = 0;
  }
  if (memory.detour_goal != goal) memory.detour_goal = NOWHERE;
  ++memory.detour_age;
  const bool held_up = memory.held >= DETOUR_AFTER && context.map->free.size() <= DETOUR_MOST_CELLS;
  if (held_up && (memory.detour_goal == NOWHERE || memory.detour_age >= DETOUR_REFRESH) && take_build(*context.tables)) {
    scratch.walls.resize(context.map->free.size(), 0);
    mark_packages(context, package, 1, scratch.walls);
    // A search the step's allowance cut is dropped: the robot tries again when a way round would be remade.
    if (!detour_table(*context.tables, goal, scratch.walls, memory.detour)) memory.detour.clear();
    mark_packages(context, package, 0, scratch.walls);
    memory.detour_goal = goal;
    memory.detour_age = 0;
  }
  if (memory.detour_goal != goal || memory.detour_age >= DETOUR_LIFE || memory.detour.empty()) {
    // A way round no longer read gives its memory back: ten thousand robots each keeping one add up.
    DistanceTable().swap(memory.detour);
    return nullptr;
  }
  for (int side = 0; side < 4; ++side)
    if (side_distance(memory.detour, package, side) != TOO_FAR) return &memory.detour;
  return nullptr;  // no way round: the static distances, and the others' moves, must do
}

uint64_t move_key(uint64_t errands_left, uint64_t cost, uint64_t draw, size_t index) {
  return (errands_left << 48) | (std::min<uint64_t>(cost, (uint64_t{1} << 32) - 1) << 16) |
         ((draw >> (8 * index)) & 0xFF) << 8 | index;
}

}  // namespace

size_t ranked_moves(const RankContext& context, const RobotState& robot, RankMemory& memory, uint64_t draw,
                    RankScratch& scratch, std::array<RankedMove, 5>& moves) {
  const CompetitionMap& map = *context.map;
  DistanceTables& tables = *context.tables;
  const std::vector<uint8_t>& pending = *context.pending;
  if (memory.task != robot.task) {
    memory.task = robot.task;
    memory.near = false;
    memory.stalled = 0;
    memory.held_at = NOWHERE;
    memory.held = 0;
    memory.detour_goal = NOWHERE;
    DistanceTable().swap(memory.detour);
  }
  const WindowStep here{robot.cell, robot.package};
  memory.stalled = here == memory.last ? memory.stalled + 1 : 0;
  memory.last = here;
  const int32_t package = lasting_package(robot);
  const std::vector<int32_t>* errands =
      robot.task == NO_TASK || robot.delivered ? nullptr : &(*context.stream->tasks)[static_cast<size_t>(robot.task)];
  size_t count = 0;
  for (size_t action = 0; action < 5; ++action) {
    RankedMove move;
    move.to = {robot.cell, package};
    if (action > 0) {
      const Heading d = HEADINGS[action - 1];
      const int32_t cell = next_cell(map, robot.cell, d);
      if (cell == NOWHERE) continue;
      move.to.robot = cell;
      move.from = robot.cell;
      move.entered = cell;
      move.heading = static_cast<int32_t>(action - 1);
      if (cell == package) {
        move.to.package = next_cell(map, package, d);
        if (move.to.package == NOWHERE || !push_allowed(tables.lanes, package, move.to.package, move.heading)) continue;
        move.entered = move.to.package;
        move.from = package;
      }
    }
    moves[count++] = move;
  }

  const auto rank = [&](uint64_t errands_left, const auto& cost_of) {
    for (size_t i = 0; i < count; ++i) moves[i].key = move_key(errands_left, cost_of(moves[i]), draw, i);
  };
  const auto stepping_aside = [&](const RankedMove& move) -> uint32_t {
    return pending[static_cast<size_t>(move.to.robot)] ? 2 : 0;
  };
  if (!errands || static_cast<size_t>(robot.stage) >= errands->size()) {
    rank(0, [&](const RankedMove& move) { return (move.entered == NOWHERE ? 0u : 1u) + stepping_aside(move); });
  } else if (is_visit(*errands)) {
    const int32_t cell = (*errands)[0];
    const DistanceTable* walk = walk_table_if_allowed(tables, cell);
    rank(1, [&](const RankedMove& move) { return walk_or_guess(map, walk, move.to.robot, cell); });
  } else if (package == NOWHERE) {
    // Its package is still to appear: the robot waits beside the cell, not on it, or it never appears.
    const int32_t cell = (*errands)[0];
    const DistanceTable* walk = walk_table_if_allowed(tables, cell);
    rank(errands->size(), [&](const RankedMove& move) {
      return move.to.robot == cell ? 2u : walk_or_guess(map, walk, move.to.robot, cell) + stepping_aside(move);
    });
  } else if (const DistanceTable* known = side_table_if_allowed(tables, (*errands)[static_cast<size_t>(robot.stage)]);
             !known) {
    // Its push distances wait for a later step's allowance: it pushes nothing blind, it waits.
    rank(0, [&](const RankedMove& move) { return move.entered == NOWHERE ? 0u : 1u; });
    for (size_t i = 0; i < count; ++i)
      if (moves[i].to.package != package) moves[i].key = DROPPED;
  } else {
    const int32_t goal = (*errands)[static_cast<size_t>(robot.stage)];
    const DistanceTable& fixed = *known;
    const DistanceTable* detour = detour_for(context, package, goal, memory, scratch);
    const DistanceTable& sides = detour ? *detour : fixed;
    const DistanceTable* walk = nullptr;
    if (!memory.near) {
      walk = walk_table_if_allowed(tables, package);
      memory.near = walk_or_guess(map, walk, robot.cell, package) <= NEAR_WALK;
    } else if (manhattan(map, robot.cell, package) > FAR_AGAIN) {
      memory.near = false;
    }
    Field field;
    if (memory.near) {
      walk = nullptr;
      field = approach_field(context, sides, package, robot.cell, scratch);
    } else if (!walk) {
      walk = walk_table_if_allowed(tables, package);
    }
    const uint32_t base = min_side(sides, package);
    for (size_t i = 0; i < count; ++i) {
      RankedMove& move = moves[i];
      const int32_t stage = advanced_stage(*errands, robot.stage, move.to.robot, move.to.package);
      const uint64_t left = errands->size() - static_cast<size_t>(stage);
      uint64_t cost = 0;
      if (static_cast<size_t>(stage) < errands->size()) {
        if (move.to.package != package) {
          const DistanceTable* next_sides =
              stage == robot.stage ? &fixed : side_table_if_allowed(tables, (*errands)[static_cast<size_t>(stage)]);
          const uint16_t d = next_sides ? side_distance(*next_sides, move.to.package, move.heading) : TOO_FAR;
          // A package pushed where no pushes bring it to its goal would stand there for good.
          if (d == TOO_FAR) {
            move.key = DROPPED;
            continue;
          }
          cost = d;
          if (detour && stage == robot.stage) {
            const uint16_t round = side_distance(*detour, move.to.package, move.heading);
            cost = round == TOO_FAR ? uint64_t{d} + OFF_DETOUR : round;
          }
        } else if (!memory.near) {
          cost = walk_or_guess(map, walk, move.to.robot, package) + (base == FAR_COST ? 0 : base);
        } else {
          cost = field_cost(scratch, field, move.to.robot);
        }
      }
      move.key = move_key(left, cost, draw, i);
    }
  }
  // Another robot's package moves only when its robot pushes it: a way through it is dearer.
  for (size_t i = 0; i < count; ++i) {
    RankedMove& move = moves[i];
    if (move.entered == NOWHERE) continue;
    const int32_t other = (*context.holder)[static_cast<size_t>(move.entered)];
    if (other >= 0 && (*context.robots)[static_cast<size_t>(other)].cell != move.entered)
      move.key += uint64_t{STANDING_PACKAGE} << 16;
  }
  if (memory.stalled > STALL_STEPS) {
    SplitMix64 random{draw};
    const uint64_t spread = std::min<uint64_t>(memory.stalled - STALL_STEPS, STALL_SPREAD);
    for (size_t i = 0; i < count; ++i) moves[i].key += (random.below(spread + 1) + (moves[i].entered == NOWHERE)) << 16;
  }
  std::sort(moves.begin(), moves.begin() + static_cast<std::ptrdiff_t>(count),
            [](const RankedMove& a, const RankedMove& b) { return a.key < b.key; });
  while (count > 0 && moves[count - 1].key >= DROPPED) --count;
  return count;
}
