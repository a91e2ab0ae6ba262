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
inline int64_t push_estimate(const GridIndex& grid, int32_t robot, int32_t package, Cell goal) {
  const size_t r = static_cast<size_t>(robot);
  const size_t p = static_cast<size_t>(package);
  return std::llabs(static_cast<int64_t>(grid.rows[r]) - grid.rows[p]) +
         std::llabs(static_cast<int64_t>(grid.columns[r]) - grid.columns[p]) +
         std::llabs(static_cast<int64_t>(grid.rows[p]) - goal.row) +
         std::llabs(static_cast<int64_t>(grid.columns[p]) - goal.column);
}

struct PushMove {
  MoveKind kind = MoveKind::Wait;
  int direction = -1;  // the step's direction; -1 for a wait
  int32_t robot = 0;   // the cells after the move
  int32_t package = 0;
};

// Writes the allowed moves arriving at `time`, in action order, into `moves`
// (room for 5) and returns how many there are.
inline int collect_moves(const GridIndex& grid, const ConstraintIndex& constraints, int32_t time, int32_t robot,
                         int32_t package, PushMove* moves) {
  int count = 0;
  // Every move but a push leaves the package where it is, so one check of its cell serves them all.
  const bool package_stays_clear = !vertex_forbidden(constraints, time, package);
  if (package_stays_clear && !vertex_forbidden(constraints, time, robot))
    moves[count++] = {MoveKind::Wait, -1, robot, package};
  for (int direction = 0; direction < 4; ++direction) {
    const int32_t next = grid.neighbours[static_cast<size_t>(robot) * 4 + static_cast<size_t>(direction)];
    if (next == NO_CELL) continue;
    if (next != package) {
      if (!package_stays_clear || vertex_forbidden(constraints, time, next) ||
          edge_forbidden(constraints, time, robot, direction))
        continue;
      moves[count++] = {MoveKind::Step, direction, next, package};
      continue;
    }
    const int32_t pushed = grid.neighbours[static_cast<size_t>(package) * 4 + static_cast<size_t>(direction)];
    if (pushed == NO_CELL) continue;
    if (vertex_forbidden(constraints, time, next) || vertex_forbidden(constraints, time, pushed) ||
        edge_forbidden(constraints, time, robot, direction) || edge_forbidden(constraints, time, package, direction))
      continue;
    moves[count++] = {MoveKind::Push, direction, next, pushed};
  }
  return count;
}
