#include "planner/pair_moves.h"

#include <array>
#include <cstddef>

namespace {

constexpr size_t HALT_EVERY = 1024;

}  // namespace

bool fill_pair_moves(std::vector<uint8_t>& steps, std::vector<uint32_t>& queue, const PairMovesMap& map, int32_t goal,
                     const std::function<bool()>& halted) {
  const auto cells = static_cast<size_t>(map.cells);
  steps.assign(cells * cells, PAIR_MOVES_UNREACHABLE);
  queue.clear();
  for (int32_t robot = 0; robot < map.cells; ++robot) {
    if (robot == goal || !map.free[static_cast<size_t>(robot)]) continue;
    steps[static_cast<size_t>(goal) * cells + static_cast<size_t>(robot)] = 0;
    queue.push_back(static_cast<uint32_t>(goal) << 16 | static_cast<uint32_t>(robot));
  }
  const auto reach = [&](int32_t package, int32_t robot, uint8_t value) {
    uint8_t& entry = steps[static_cast<size_t>(package) * cells + static_cast<size_t>(robot)];
    if (entry != PAIR_MOVES_UNREACHABLE) return;
    entry = value;
    queue.push_back(static_cast<uint32_t>(package) << 16 | static_cast<uint32_t>(robot));
  };
  // Up and down, left and right are numbered as pairs: the opposite of d is d ^ 1.
  for (size_t head = 0; head < queue.size(); ++head) {
    if (halted && head % HALT_EVERY == 0 && halted()) return false;
    const auto package = static_cast<int32_t>(queue[head] >> 16);
    const auto robot = static_cast<int32_t>(queue[head] & 0xFFFF);
    const uint8_t known = steps[static_cast<size_t>(package) * cells + static_cast<size_t>(robot)];
    const uint8_t next = known >= PAIR_MOVES_CAP ? PAIR_MOVES_CAP : static_cast<uint8_t>(known + 1);
    const int32_t* around = map.neighbours + static_cast<size_t>(robot) * 4;
    for (size_t direction = 0; direction < 4; ++direction) {
      const int32_t came_from = around[direction];
      if (came_from < 0) continue;
      // A plain step from a neighbour that is not the package's cell.
      if (came_from != package) reach(package, came_from, next);
      // A push: the package stood on the robot's cell and went on in this direction.
      if (around[direction ^ 1] == package) reach(robot, came_from, next);
    }
  }
  return true;
}
