/*
 * Bounds a state by the pair table when there is one, else by push or walk distances; a start
 * without a side group takes its cheapest first move instead.
 */
#include "planner/push_bound.h"

#include <algorithm>

Bound state_bound(const GridIndex& grid, PushBounds& bounds, CellCode goal, CellCode robot, CellCode package) {
  if (package == goal) return {0, NO_SIDE};
  if (!is_free_code(grid, package)) return {};
  const uint8_t group = side_group_of(grid.groups, grid.neighbours, package, robot);
  if (group == NO_SIDE) return {};
  if (bounds.pairs != nullptr) return {pair_bound(bounds, robot, package), group};
  return {side_bound(grid, bounds, robot, package, group), group};
}

Bound start_bound(const GridIndex& grid, PushBounds& bounds, const CallCells& call) {
  if (call.package == call.goal) return {0, NO_SIDE};
  if (is_free_code(grid, call.start) && call.start != call.package)
    return state_bound(grid, bounds, call.goal, call.start, call.package);
  int32_t best = UNREACHABLE;
  for (const Direction direction : DIRECTIONS) {
    const CellCode next = neighbour(grid, call.start, direction);
    if (next == NO_CELL) continue;
    PushMove move{MoveKind::Step, direction, next, call.package};
    if (next == call.package) {
      move.kind = MoveKind::Push;
      move.package = neighbour(grid, call.package, direction);
      if (move.package == NO_CELL) continue;
    }
    // The empty bound and sides are never read: a push computes its own group, and a first step
    // goes through state_bound.
    const int32_t bound = moved_bound(grid, bounds, call, Bound{}, true, GroupSides{}, move).steps;
    // UNREACHABLE is the largest int32_t, so adding one to it would overflow; with no usable move,
    // best stays UNREACHABLE.
    if (bound != UNREACHABLE) best = std::min(best, bound + 1);
  }
  return {best, NO_SIDE};
}
