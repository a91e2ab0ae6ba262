// Lower bounds on the time a push search still needs from a state, from the
// goal's push distances or, on maps that have them, its exact pair distances.
// A bound never exceeds the steps needed and is infinite exactly when no
// sequence of moves on the map, constraints aside, brings the package onto the
// goal. With push distances, a robot in side group g of the package on p needs
// at least min over the sides t of g of (Manhattan distance to the side's cell
// + pushes(p, t)), since it must walk to the side it pushes from first. While
// the package stands on its start cell the walk bounds (walk_bound.h) replace
// the Manhattan distances by the walks around the package, never smaller.
// A bound from push distances may fall by more than one in a move (a push
// lands where the Manhattan distances to the other sides undercount the side
// walks that the push distances count), so a search that orders by it keeps
// the priority of a state at least its parent's. The searches only drop states
// by it, and a state whose bound passes the limit cannot lie on an arriving
// path, so no answer depends on how tight it is.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "planner/grid_index.h"
#include "planner/push_distances.h"
#include "planner/push_moves.h"
#include "planner/walk_bound.h"

inline constexpr int32_t UNREACHABLE = std::numeric_limits<int32_t>::max();

// Reading a bound can settle more of the goal's push table, so every function
// that reads one takes the bounds as a non-const reference.
struct PushBounds {
  PushTable* pushes = nullptr;                  // always present; settled as it is read
  const std::vector<uint8_t>* pairs = nullptr;  // exact; only on small maps
  int32_t cells = 0;
  WalkTable* walks = nullptr;  // settled as it is read; for the package on walk_package
  CellCode walk_package = NO_CELL;
};

// A bound and the side group of the robot it was computed for.
struct Bound {
  int32_t steps = UNREACHABLE;
  uint8_t group = NO_SIDE;
};

// The sides of side group `group` of the package's free cell from which a
// push can start, each with its cell and its push distance, in four slots so
// that the bound reads them all without a branch: a slot without a side has
// a push distance larger than any bound.
struct GroupSides {
  static constexpr int64_t NONE = int64_t{1} << 40;
  std::array<int64_t, 4> rows{};  // the cells the robot pushes from
  std::array<int64_t, 4> columns{};
  std::array<int64_t, 4> pushes{NONE, NONE, NONE, NONE};
};

inline GroupSides group_sides(const GridIndex& grid, PushBounds& bounds, CellCode package, uint8_t group) {
  GroupSides found;
  size_t count = 0;
  for (const Direction side : DIRECTIONS) {
    const size_t entry = side_slot(package, side);
    if (grid.groups.side_group[entry] != group) continue;
    const uint16_t pushes = settled_push(*bounds.pushes, grid, entry);
    if (pushes == PUSHES_UNREACHABLE) continue;
    const CellCode from = neighbour(grid, package, side);
    found.rows[count] = grid.rows[slot(from)];
    found.columns[count] = grid.columns[slot(from)];
    found.pushes[count] = pushes;
    ++count;
  }
  return found;
}

// The bound of a robot on free cell `robot` by the sides of its group.
inline int32_t sides_bound(const GridIndex& grid, const GroupSides& found, CellCode robot) {
  const int64_t row = grid.rows[slot(robot)];
  const int64_t column = grid.columns[slot(robot)];
  int64_t best = GroupSides::NONE;
  for (size_t i = 0; i < 4; ++i)
    best =
        std::min<int64_t>(best, std::abs(row - found.rows[i]) + std::abs(column - found.columns[i]) + found.pushes[i]);
  return best >= GroupSides::NONE ? UNREACHABLE : static_cast<int32_t>(best);
}

// Robot on free cell `robot` in side group `group` of the package's free cell.
inline int32_t group_bound(const GridIndex& grid, PushBounds& bounds, CellCode robot, CellCode package, uint8_t group) {
  return sides_bound(grid, group_sides(grid, bounds, package, group), robot);
}

// The sides that bound the plain steps from one state: a step keeps the
// package and the robot's side group, so the searches find them once per
// state expanded rather than once per step. Empty when the pair table or the
// walk table bounds the steps instead.
inline GroupSides step_sides(const GridIndex& grid, PushBounds& bounds, CellCode package, uint8_t group) {
  if (bounds.pairs != nullptr || package == bounds.walk_package || !is_free_code(grid, package)) return {};
  return group_sides(grid, bounds, package, group);
}

static_assert(WALK_UNREACHABLE == UNREACHABLE);

// Robot on free cell `robot` in side group `group` of the package's free cell,
// without pair distances.
inline int32_t side_bound(const GridIndex& grid, PushBounds& bounds, CellCode robot, CellCode package, uint8_t group) {
  if (package == bounds.walk_package) return settled_walk(*bounds.walks, grid, robot);
  return group_bound(grid, bounds, robot, package, group);
}

// Robot and package on distinct free cells; needs the pair table.
inline int32_t pair_bound(const PushBounds& bounds, CellCode robot, CellCode package) {
  const uint8_t value = (*bounds.pairs)[slot(package) * slot(bounds.cells) + slot(robot)];
  return value == PAIRS_UNREACHABLE ? UNREACHABLE : value;
}

// Robot on free cell `robot`, package on cell `package` (robot != package);
// the package may stand anywhere, also off the map.
Bound state_bound(const GridIndex& grid, PushBounds& bounds, CellCode goal, CellCode robot, CellCode package);

// The start state, whose robot may stand off the map, on a blocked cell or on
// the package: the bound of its cheapest successor plus one, or the ordinary
// bound when the robot stands on another free cell.
Bound start_bound(const GridIndex& grid, PushBounds& bounds, const CallCells& call);

// Until the robot first moves it may stand off the map, on a blocked cell or
// on the package, where it has no side group.
inline bool before_first_move(const GridIndex& grid, const CallCells& call, CellCode robot, CellCode package) {
  return robot == call.start && package == call.package && (!is_free_code(grid, robot) || robot == package);
}

// The bound of the state a move leads to, from the bound of the state it
// leaves: a wait keeps it, a plain step keeps the robot's side group (except
// before the first move), a push puts the robot on the pushing side. `sides`
// are step_sides of the state left.
inline Bound moved_bound(const GridIndex& grid, PushBounds& bounds, const CallCells& call, Bound from, bool first_move,
                         const GroupSides& sides, const PushMove& move) {
  if (move.kind == MoveKind::Wait) return from;
  if (move.kind == MoveKind::Push) {
    if (move.package == call.goal) return {0, NO_SIDE};
    const uint8_t group = grid.groups.side_group[side_slot(move.package, opposite(move.direction))];
    if (bounds.pairs != nullptr) return {pair_bound(bounds, move.robot, move.package), group};
    return {side_bound(grid, bounds, move.robot, move.package, group), group};
  }
  if (first_move) return state_bound(grid, bounds, call.goal, move.robot, move.package);
  if (bounds.pairs != nullptr) return {pair_bound(bounds, move.robot, move.package), from.group};
  if (move.package == bounds.walk_package) return {settled_walk(*bounds.walks, grid, move.robot), from.group};
  return {sides_bound(grid, sides, move.robot), from.group};
}
