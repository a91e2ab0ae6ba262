// One robot's search under demands (a body of the robot on a cell at a
// time): against a plain layer-by-layer search of the robot's (robot,
// package) cells written here, its cost is the lowest that keeps every
// demand and constraint, its path keeps them, and "no path" is right.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "optimal/low_level.h"

namespace {

struct Place {
  int32_t time, row, column;
};

struct Layout {
  std::vector<std::string> rows;
  Cell start, package, goal;
};

CellMap map_of(const std::vector<std::string>& rows) {
  CellMap map;
  map.height = static_cast<int32_t>(rows.size());
  map.width = static_cast<int32_t>(rows[0].size());
  for (const std::string& row : rows)
    for (const char cell : row) map.free.push_back(cell == '.' ? 1 : 0);
  return map;
}

// The lowest cost by layers of time: every (robot, package) pair the robot
// can hold at each time, keeping the demands and forbidden places of that
// time; the first time a layer holds a pair with the package on the goal
// that keeps every later demand and forbidden place, standing for ever.
std::optional<int32_t> lowest_cost(const Layout& layout, const std::vector<Place>& demands,
                                   const std::vector<Place>& forbidden) {
  const CellMap map = map_of(layout.rows);
  auto index = [&](Cell cell) { return cell.row * map.width + cell.column; };
  auto open = [&](int32_t row, int32_t column) {
    return row >= 0 && row < map.height && column >= 0 && column < map.width &&
           map.free[static_cast<size_t>(row * map.width + column)];
  };
  auto holds = [&](std::pair<int32_t, int32_t> at, int32_t time, const Place& place) {
    const int32_t cell = place.row * map.width + place.column;
    return place.time == time && (at.first == cell || at.second == cell);
  };
  auto allowed = [&](std::pair<int32_t, int32_t> at, int32_t time) {
    for (const Place& place : demands)
      if (place.time == time && !holds(at, time, place)) return false;
    for (const Place& place : forbidden)
      if (holds(at, time, place)) return false;
    return true;
  };
  auto stays = [&](std::pair<int32_t, int32_t> at, int32_t time) {
    for (int32_t later = time; later < 64; ++later)
      if (!allowed(at, later)) return false;
    return true;
  };
  constexpr int32_t ROW_STEP[4] = {-1, 1, 0, 0}, COLUMN_STEP[4] = {0, 0, -1, 1};
  std::set<std::pair<int32_t, int32_t>> layer{{index(layout.start), index(layout.package)}};
  for (int32_t time = 0; time < 256; ++time) {
    for (const auto& at : layer)
      if (at.second == index(layout.goal) && stays(at, time)) return time;
    std::set<std::pair<int32_t, int32_t>> next;
    for (const auto& at : layer) {
      const int32_t row = at.first / map.width, column = at.first % map.width;
      std::vector<std::pair<int32_t, int32_t>> moves{at};
      for (int32_t direction = 0; direction < 4; ++direction) {
        const int32_t to_row = row + ROW_STEP[direction], to_column = column + COLUMN_STEP[direction];
        if (!open(to_row, to_column)) continue;
        const int32_t to = to_row * map.width + to_column;
        if (to != at.second) {
          moves.emplace_back(to, at.second);
          continue;
        }
        const int32_t ahead_row = to_row + ROW_STEP[direction], ahead_column = to_column + COLUMN_STEP[direction];
        if (open(ahead_row, ahead_column)) moves.emplace_back(to, ahead_row * map.width + ahead_column);
      }
      for (const auto& move : moves)
        if (allowed(move, time + 1)) next.insert(move);
    }
    layer = std::move(next);
  }
  return std::nullopt;
}

TEST(RobotSearch, KeepsItsDemandsAtTheLowestCost) {
  const Layout open_room{{".....", ".....", "....."}, {1, 0}, {1, 1}, {1, 4}};
  const Layout walled{{".....", ".#.#.", "....."}, {0, 0}, {0, 1}, {0, 4}};
  struct Case {
    const char* name;
    Layout layout;
    std::vector<Place> demands, forbidden;
  };
  const Case cases[] = {
      {"no demand", open_room, {}, {}},
      {"the package on the way", open_room, {{2, 1, 3}}, {}},
      {"the robot off the way", open_room, {{3, 0, 2}}, {}},
      {"too far to be there in time", open_room, {{1, 1, 4}}, {}},
      {"after the task: back out to a cell", open_room, {{9, 2, 0}}, {}},
      {"on the goal after the task", open_room, {{8, 1, 4}}, {}},
      {"demanded where it is forbidden", open_room, {{2, 1, 3}}, {{2, 1, 3}}},
      {"two demands in turn", open_room, {{2, 0, 1}, {5, 2, 3}}, {}},
      {"a demand beside a forbidden way", walled, {{4, 2, 2}}, {{2, 0, 2}}},
      {"two bodies, two cells at once", open_room, {{1, 1, 2}, {1, 1, 1}}, {}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    const CellMap map = map_of(one.layout.rows);
    const OptimalGrid grid = build_optimal_grid(map);
    PushEstimate estimate;
    ASSERT_TRUE(build_push_estimate(estimate, grid, optimal_cell_number(grid, one.layout.goal), 1 << 20, {}));
    const OptimalJob job{optimal_cell_number(grid, one.layout.start), optimal_cell_number(grid, one.layout.package),
                         &estimate};
    ConstraintTable table;
    for (const Place& place : one.demands)
      add_constraint(table, {0, false, place.time, optimal_cell_number(grid, {place.row, place.column}), 0,
                             ConstraintSpan::Must, 0});
    for (const Place& place : one.forbidden)
      add_constraint(table, {0, false, place.time, optimal_cell_number(grid, {place.row, place.column}), 0,
                             ConstraintSpan::At, 0});
    const LowLevelResult result = plan_one_robot(grid, job, table, nullptr, 1.0, 0, {});
    const std::optional<int32_t> lowest = lowest_cost(one.layout, one.demands, one.forbidden);
    if (!lowest) {
      EXPECT_EQ(result.end, LowLevelEnd::NoPath);
      continue;
    }
    ASSERT_EQ(result.end, LowLevelEnd::Found);
    EXPECT_EQ(result.cost, *lowest);
    EXPECT_LE(result.lower_bound, result.cost);
    // The path stands on its last step after it.
    auto step_at = [&](int32_t time) { return result.path[std::min<size_t>(static_cast<size_t>(time), result.path.size() - 1)]; };
    for (const Place& place : one.demands) {
      const int32_t cell = optimal_cell_number(grid, {place.row, place.column});
      const OptimalStep step = step_at(place.time);
      EXPECT_TRUE(step.robot == cell || step.package == cell) << "demand at time " << place.time;
    }
    for (const Place& place : one.forbidden) {
      const int32_t cell = optimal_cell_number(grid, {place.row, place.column});
      const OptimalStep step = step_at(place.time);
      EXPECT_FALSE(step.robot == cell || step.package == cell) << "forbidden at time " << place.time;
    }
  }
}

}  // namespace
