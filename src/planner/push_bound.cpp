#include "planner/push_bound.h"

#include <algorithm>

int32_t state_bound(const GridIndex& grid, const PushBounds& bounds, int32_t goal, int32_t robot, int32_t package) {
  if (package == goal) return 0;
  if (!is_free_code(grid, package)) return UNREACHABLE;
  if (bounds.pairs != nullptr) return pair_bound(bounds, robot, package);
  const uint8_t side = side_group_of(grid.groups, grid.neighbours, package, robot);
  return side == NO_SIDE ? UNREACHABLE : side_bound(bounds, package, side);
}

int32_t start_bound(const GridIndex& grid, const PushBounds& bounds, const CallCells& call) {
  if (call.package == call.goal) return 0;
  if (is_free_code(grid, call.start) && call.start != call.package)
    return state_bound(grid, bounds, call.goal, call.start, call.package);
  int32_t best = UNREACHABLE;
  for (int direction = 0; direction < 4; ++direction) {
    const int32_t next = grid.neighbours[static_cast<size_t>(call.start) * 4 + static_cast<size_t>(direction)];
    if (next == NO_CELL) continue;
    int32_t bound = UNREACHABLE;
    if (next != call.package) {
      bound = state_bound(grid, bounds, call.goal, next, call.package);
    } else {
      const int32_t pushed = grid.neighbours[static_cast<size_t>(call.package) * 4 + static_cast<size_t>(direction)];
      if (pushed != NO_CELL)
        bound = pushed == call.goal            ? 0
                : bounds.pairs != nullptr ? pair_bound(bounds, next, pushed)
                                          : side_bound(bounds, pushed, opposite(direction));
    }
    if (bound != UNREACHABLE) best = std::min(best, bound + 1);
  }
  return best;
}
