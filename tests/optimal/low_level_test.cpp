// One robot's search under demands (a body of the robot on a cell at a
// time): against a plain layer-by-layer search of the robot's (robot,
// package) cells written here, its cost is the lowest that keeps every
// demand and constraint, its path keeps them, and "no path" is right.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "one_robot_layers.h"

namespace {

// The lowest cost by layers of time: every (robot, package) pair the robot
// can hold at each time, keeping the demands and forbidden places of that
// time; the first time a layer holds a pair with the package on the goal
// that keeps every later demand and forbidden place, standing for ever.
std::optional<int32_t> lowest_cost(const Layout& layout, const std::vector<Place>& demands,
                                   const std::vector<Place>& forbidden) {
  const CellMap map = map_of(layout.rows);
  auto allowed = [&](PairState at, int32_t time) {
    for (const Place& place : demands)
      if (place.time == time && !holds_place(map, at, place)) return false;
    for (const Place& place : forbidden)
      if (place.time == time && holds_place(map, at, place)) return false;
    return true;
  };
  auto stays = [&](PairState at, int32_t time) {
    for (int32_t later = time; later < 64; ++later)
      if (!allowed(at, later)) return false;
    return true;
  };
  std::set<PairState> layer{{map_cell(map, layout.start), map_cell(map, layout.package)}};
  for (int32_t time = 0; time < 256; ++time) {
    for (const auto& at : layer)
      if (at.second == map_cell(map, layout.goal) && stays(at, time)) return time;
    std::set<PairState> next;
    for (const auto& at : layer)
      for (const auto& move : pair_moves(map, at))
        if (allowed(move, time + 1)) next.insert(move);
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
    OneRobotInputs inputs;
    fill_inputs(inputs, one.layout, one.demands, one.forbidden);
    const OptimalGrid& grid = inputs.grid;
    const LowLevelResult result = plan_one_robot(grid, inputs.job, inputs.table, nullptr, 1.0, 0, {});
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
