#include "import/scenario_tasks.h"

#include <array>
#include <optional>

#include "import/push_route.h"

namespace {

constexpr int32_t ROW_STEP[4] = {-1, 1, 0, 0};
constexpr int32_t COLUMN_STEP[4] = {0, 0, -1, 1};

struct KeptRow {
  const ScenarioRow* row;
  // For each side of the package: the fewest pushes onto the goal when the
  // robot starts there with a push, none when that push leads nowhere.
  std::array<std::optional<uint32_t>, 4> pushes;
};

Cell beside(Cell cell, int side) { return {cell.row + ROW_STEP[side], cell.column + COLUMN_STEP[side]}; }

}  // namespace

ScenarioTasks scenario_tasks(const CellMap& map, const std::vector<ScenarioRow>& rows) {
  ScenarioTasks made;
  PushRoutes routes = prepare_push_routes(map);
  // Every package cell is taken before any robot is placed, so that no robot
  // lands on the package of a later row.
  std::vector<uint8_t> occupied(map.free.size(), 0), goal_taken(map.free.size(), 0);
  std::vector<KeptRow> kept;
  for (const ScenarioRow& row : rows) {
    const auto package = static_cast<size_t>(cell_index(map, row.start));
    const auto goal = static_cast<size_t>(cell_index(map, row.goal));
    if (occupied[package] != 0 || goal_taken[goal] != 0) {
      ++made.cell_taken;
      continue;
    }
    KeptRow candidate{&row, {}};
    bool reachable = false;
    for (int side = 0; side < 4; ++side) {
      auto& pushes = candidate.pushes[static_cast<size_t>(side)];
      if (!is_free(map, beside(row.start, side))) continue;
      // From `side` the robot pushes the package to the cell opposite and
      // stands on the package's old cell.
      const Cell pushed_to = beside(row.start, side ^ 1);
      if (row.start == row.goal) pushes = 0;
      else if (is_free(map, pushed_to))
        if (auto rest = push_distance(routes, row.start, pushed_to, row.goal)) pushes = *rest + 1;
      reachable = reachable || pushes.has_value();
    }
    if (!reachable) {
      ++made.unreachable;
      continue;
    }
    occupied[package] = goal_taken[goal] = 1;
    kept.push_back(candidate);
  }
  for (const KeptRow& candidate : kept) {
    const Cell package = candidate.row->start;
    std::optional<int> best;
    for (int side = 0; side < 4; ++side) {
      const auto& pushes = candidate.pushes[static_cast<size_t>(side)];
      if (!pushes || occupied[static_cast<size_t>(cell_index(map, beside(package, side)))] != 0) continue;
      if (!best || *pushes < *candidate.pushes[static_cast<size_t>(*best)]) best = side;
    }
    if (!best) {
      ++made.no_side;
      occupied[static_cast<size_t>(cell_index(map, package))] = 0;
      continue;
    }
    occupied[static_cast<size_t>(cell_index(map, beside(package, *best)))] = 1;
    made.tasks.push_back(Task{beside(package, *best), package, candidate.row->goal});
  }
  return made;
}
