#include "fleet/push_distance.h"

#include <algorithm>

std::optional<PushDistances> push_distances(const FleetGrid& grid, int32_t goal, const Halt& halt) {
  const auto cells = static_cast<size_t>(grid.height) * static_cast<size_t>(grid.width);
  PushDistances distance(cells, FLEET_UNREACHABLE);
  if (goal < 0 || static_cast<size_t>(goal) >= cells || !grid.free[static_cast<size_t>(goal)]) return distance;
  std::vector<int32_t> queue;
  queue.reserve(cells);
  distance[static_cast<size_t>(goal)] = 0;
  queue.push_back(goal);
  for (size_t head = 0; head < queue.size(); ++head) {
    if (halt.due_at(head)) return std::nullopt;
    const int32_t q = queue[head];
    for (int direction = 0; direction < 4; ++direction) {
      // The package came to q from p, pushed away from `direction`'s side by a robot standing beyond p.
      const int32_t p = neighbour(grid, q, direction);
      if (p == FLEET_NO_CELL || distance[static_cast<size_t>(p)] != FLEET_UNREACHABLE) continue;
      if (neighbour(grid, p, direction) == FLEET_NO_CELL) continue;
      distance[static_cast<size_t>(p)] =
          static_cast<uint16_t>(std::min<int32_t>(distance[static_cast<size_t>(q)] + 1, MOST_PUSHES));
      queue.push_back(p);
    }
  }
  return distance;
}
