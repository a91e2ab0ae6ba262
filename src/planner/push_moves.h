// The moves of the push search from one state, in action order (wait, up,
// down, left, right), each checked against the constraints at its arrival
// time: both bodies' cells against Vertex constraints and each moving body's
// move against Edge constraints. A step into the package's cell pushes it one
// cell further, which must be free; a wait is never checked against Edge
// constraints, since it moves nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "planner/constraint_index.h"
#include "planner/grid_index.h"

enum class MoveKind { Wait, Step, Push };

// The search's Manhattan estimate, robot to package plus package to goal, in
// 64 bits: the start and package cells may lie anywhere in the 32-bit range.
inline int64_t push_estimate(const GridIndex& grid, CellCode robot, CellCode package, Cell goal) {
  return manhattan(grid, robot, package) + std::llabs(static_cast<int64_t>(grid.rows[slot(package)]) - goal.row) +
         std::llabs(static_cast<int64_t>(grid.columns[slot(package)]) - goal.column);
}

struct PushMove {
  MoveKind kind = MoveKind::Wait;
  Direction direction = Direction::Up;  // a step's or a push's direction; a wait has none
  CellCode robot = 0;                   // the cells after the move
  CellCode package = 0;
};

// Writes the allowed moves arriving at `time`, in action order, into `moves`
// (room for 5) and returns how many there are.
inline int collect_moves(const GridIndex& grid, const ConstraintIndex& constraints, int32_t time, CellCode robot,
                         CellCode package, PushMove* moves) {
  int count = 0;
  const bool checked = constrained_at(constraints, time);
  // Every move but a push leaves the package where it is, so one check of its cell serves them all.
  const bool package_stays_clear = !checked || !vertex_forbidden(constraints, time, package);
  if (package_stays_clear && (!checked || !vertex_forbidden(constraints, time, robot)))
    moves[count++] = {MoveKind::Wait, Direction::Up, robot, package};
  for (const Direction direction : DIRECTIONS) {
    const CellCode next = neighbour(grid, robot, direction);
    if (next == NO_CELL) continue;
    if (next != package) {
      if (!package_stays_clear || (checked && (vertex_forbidden(constraints, time, next) ||
                                               edge_forbidden(constraints, time, robot, direction))))
        continue;
      moves[count++] = {MoveKind::Step, direction, next, package};
      continue;
    }
    const CellCode pushed = neighbour(grid, package, direction);
    if (pushed == NO_CELL) continue;
    if (checked &&
        (vertex_forbidden(constraints, time, next) || vertex_forbidden(constraints, time, pushed) ||
         edge_forbidden(constraints, time, robot, direction) || edge_forbidden(constraints, time, package, direction)))
      continue;
    moves[count++] = {MoveKind::Push, direction, next, pushed};
  }
  return count;
}
