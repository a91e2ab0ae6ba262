#include "fleet/state_distance.h"

#include <algorithm>

std::optional<StateDistances> state_distances(const FleetGrid& grid, int32_t goal, const Halt& halt) {
  const auto cells = static_cast<size_t>(grid.height) * static_cast<size_t>(grid.width);
  StateDistances distance(cells * cells, STATE_UNREACHABLE);
  if (goal < 0 || static_cast<size_t>(goal) >= cells) return distance;
  std::vector<uint32_t> queue;
  for (size_t robot = 0; robot < cells; ++robot) {
    if (!grid.free[robot] || robot == static_cast<size_t>(goal)) continue;
    const size_t state = static_cast<size_t>(goal) * cells + robot;
    distance[state] = 0;
    queue.push_back(static_cast<uint32_t>(state));
  }
  const auto reach = [&](int32_t robot, int32_t package, uint8_t steps) {
    const size_t state = static_cast<size_t>(package) * cells + static_cast<size_t>(robot);
    if (distance[state] != STATE_UNREACHABLE) return;
    distance[state] = steps;
    queue.push_back(static_cast<uint32_t>(state));
  };
  for (size_t head = 0; head < queue.size(); ++head) {
    if (halt.due_at(head)) return std::nullopt;
    const int32_t package = static_cast<int32_t>(queue[head] / cells);
    const int32_t robot = static_cast<int32_t>(queue[head] % cells);
    const uint8_t steps = static_cast<uint8_t>(std::min<int32_t>(distance[queue[head]] + 1, MOST_STATE_STEPS));
    for (int direction = 0; direction < 4; ++direction) {
      // The robot walked here from the cell beside it.
      const int32_t from = neighbour(grid, robot, direction);
      if (from != FLEET_NO_CELL && from != package) reach(from, package, steps);
      // Or it pushed the package from its own cell to the one ahead, standing behind it before.
      if (neighbour(grid, robot, direction ^ 1) != package) continue;
      const int32_t behind = neighbour(grid, robot, direction);
      if (behind != FLEET_NO_CELL) reach(behind, robot, steps);
    }
  }
  return distance;
}
