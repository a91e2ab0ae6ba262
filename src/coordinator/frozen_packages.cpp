#include "coordinator/frozen_packages.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// Why the set found here never moves, in a plan without collisions: take
// the first step t at which one of its packages, X at x, moves, pushed in
// direction d. At t - 1 every package of the set still stands where it
// started. X's robot stands at x - d at t - 1: that cell is not a wall (a
// robot only ever enters free cells; its start is the one exception, and is
// allowed for below), nor another package of the set, which would collide
// with the robot. X enters x + d at t: not a wall, and no package Y of the
// set either, since Y is still there at t, or has just been pushed, and then
// its robot has stepped onto that cell. So some direction has both cells
// clear of walls and of the set, and a package with no such direction is in
// the set. The greatest such set is found by starting from every package and
// dropping, until none is left to drop, those that have a clear direction.

namespace {

constexpr Cell STEPS[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

Cell shifted(Cell cell, Cell step) { return {cell.row + step.row, cell.column + step.column}; }

struct PackageAt {
  int64_t key;
  AgentId robot;
};

int64_t key_of(Cell cell) {
  return (static_cast<int64_t>(cell.row) << 32) | static_cast<int64_t>(static_cast<uint32_t>(cell.column));
}

struct Frozen {
  const TaskList& tasks;
  const CellMap& map;
  std::vector<PackageAt> by_cell;  // every package, by cell
  std::vector<uint8_t> held;       // per robot: its package is still in the set

  // Calls `visit(robot)` for the robot of every package on `cell`, until one call returns true; whether one did.
  template <class Visit>
  bool any_at(Cell cell, Visit visit) const {
    const int64_t key = key_of(cell);
    auto at = std::lower_bound(by_cell.begin(), by_cell.end(), key,
                               [](const PackageAt& entry, int64_t wanted) { return entry.key < wanted; });
    for (; at != by_cell.end() && at->key == key; ++at)
      if (visit(at->robot)) return true;
    return false;
  }

  // Whether a package still in the set stands on `cell`.
  bool holds_frozen(Cell cell) const {
    return any_at(cell, [this](AgentId robot) { return held[static_cast<size_t>(robot)] != 0; });
  }

  // Whether the robot's package could be pushed one way, with the set as it stands.
  bool has_clear_direction(AgentId robot) const {
    const Task& task = tasks[static_cast<size_t>(robot)];
    const Cell package = *task.package;
    for (const Cell step : STEPS) {
      const Cell behind = shifted(package, {-step.row, -step.column});
      const Cell ahead = shifted(package, step);
      const bool robot_fits = (is_free(map, behind) || behind == task.start) && !holds_frozen(behind);
      if (robot_fits && is_free(map, ahead) && !holds_frozen(ahead)) return true;
    }
    return false;
  }
};

}  // namespace

std::optional<AgentId> frozen_off_goal(const TaskList& tasks, const CellMap& map) {
  Frozen frozen{.tasks = tasks, .map = map, .by_cell = {}, .held = std::vector<uint8_t>(tasks.size(), 0)};
  std::vector<AgentId> pending;
  for (size_t a = 0; a < tasks.size(); ++a) {
    if (!tasks[a].package) continue;
    const auto robot = static_cast<AgentId>(a);
    frozen.by_cell.push_back({key_of(*tasks[a].package), robot});
    // A robot never enters a blocked cell, so a package on one never moves.
    frozen.held[a] = 1;
    if (is_free(map, *tasks[a].package)) pending.push_back(robot);
  }
  std::sort(frozen.by_cell.begin(), frozen.by_cell.end(), [](const PackageAt& a, const PackageAt& b) {
    return std::pair(a.key, a.robot) < std::pair(b.key, b.robot);
  });

  // Dropping a package can only clear directions of the packages beside it,
  // so only those are looked at again.
  std::vector<uint8_t> queued(tasks.size(), 0);
  for (const AgentId robot : pending) queued[static_cast<size_t>(robot)] = 1;
  while (!pending.empty()) {
    const AgentId robot = pending.back();
    pending.pop_back();
    queued[static_cast<size_t>(robot)] = 0;
    if (!frozen.held[static_cast<size_t>(robot)] || !frozen.has_clear_direction(robot)) continue;
    frozen.held[static_cast<size_t>(robot)] = 0;
    const Cell package = *tasks[static_cast<size_t>(robot)].package;
    for (const Cell step : STEPS) {
      frozen.any_at(shifted(package, step), [&](AgentId neighbour) {
        const auto other = static_cast<size_t>(neighbour);
        if (frozen.held[other] && !queued[other] && is_free(map, *tasks[other].package)) {
          queued[other] = 1;
          pending.push_back(neighbour);
        }
        return false;
      });
    }
  }
  for (size_t a = 0; a < tasks.size(); ++a)
    if (frozen.held[a] && *tasks[a].package != tasks[a].goal) return static_cast<AgentId>(a);
  return std::nullopt;
}
