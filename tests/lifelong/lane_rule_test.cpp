// The one-way lanes read from a map: on a map of lanes they give directions,
// every run of one-axis cells one way, and a package can still be pushed
// from every cell to exactly the cells it could reach without them (checked
// here by a search of its own over the pushes); on a map of scattered
// obstacles there are none. Turns cost more in and beside one-wide aisles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lifelong/grid_moves.h"
#include "lifelong_problems.h"
#include "lifelong/lane_rule.h"

namespace {

using lifelong_test::map_of;

// Per cell, the cells a package on it reaches by pushes (its robot always behind it) that `lanes` allows.
std::vector<std::vector<uint8_t>> reachable(const CompetitionMap& map, const LaneRule& lanes) {
  const int32_t cells = map.height * map.width;
  std::vector<std::vector<uint8_t>> seen(static_cast<size_t>(cells));
  for (int32_t from = 0; from < cells; ++from) {
    if (!map.free[static_cast<size_t>(from)]) continue;
    std::vector<uint8_t>& mine = seen[static_cast<size_t>(from)];
    mine.assign(static_cast<size_t>(cells), 0);
    std::vector<int32_t> todo{from};
    mine[static_cast<size_t>(from)] = 1;
    while (!todo.empty()) {
      const int32_t cell = todo.back();
      todo.pop_back();
      for (int heading = 0; heading < 4; ++heading) {
        const Heading d = HEADINGS[static_cast<size_t>(heading)];
        const int32_t to = next_cell(map, cell, d);
        if (to == NOWHERE || next_cell(map, cell, {-d.row, -d.column}) == NOWHERE) continue;
        if (!push_allowed(lanes, cell, to, heading) || mine[static_cast<size_t>(to)]) continue;
        mine[static_cast<size_t>(to)] = 1;
        todo.push_back(to);
      }
    }
  }
  return seen;
}

TEST(LaneRule, AMapOfLanesGetsOneWayLanesThatCutNothingOff) {
  const std::vector<std::vector<std::string>> maps = {
      {"............", "............", "..@@@@@@@@..", "............", "..@@@@@@@@..", "............",
       "..@@@@@@@@..", "............", "............"},
      {"..............", "..@@@@.@@@@@..", "..............", "..@@@@.@@@@@..", "..............",
       "..@@@@.@@@@@..", ".............."},
  };
  for (size_t m = 0; m < maps.size(); ++m) {
    SCOPED_TRACE(m);
    const CompetitionMap map = map_of(maps[m]);
    const LaneRule lanes = one_way_lanes(map);
    ASSERT_FALSE(lanes.empty());
    size_t one_way = 0;
    for (const uint8_t allowed : lanes) one_way += allowed == 1 || allowed == 2 || allowed == 4 || allowed == 8;
    EXPECT_GE(one_way, 8u);
    EXPECT_EQ(reachable(map, lanes), reachable(map, {}));
  }
}

TEST(LaneRule, TurnsCostMoreOnlyInAndBesideOneWideAisles) {
  // Aisles between shelves (row 3), a one-wide crossing (column 6), open rows round them.
  const CompetitionMap map = map_of({".............", ".............", "...@@@.@@@...", ".............",
                                     "...@@@.@@@...", ".............", "............."});
  const std::vector<uint8_t> turns = tight_turns(map, 32);
  const auto at = [&](int r, int c) { return turns[static_cast<size_t>(r * 13 + c)]; };
  EXPECT_EQ(at(3, 4), 32);  // in an aisle
  EXPECT_EQ(at(3, 6), 32);  // the crossing
  EXPECT_EQ(at(2, 6), 32);  // in the one-wide crossing
  EXPECT_EQ(at(3, 1), 0);   // in the open
  EXPECT_EQ(at(3, 11), 0);
}

TEST(LaneRule, ScatteredObstaclesGetNone) {
  std::vector<std::string> rows;
  for (int r = 0; r < 16; ++r) {
    std::string row(16, '.');
    for (int c = 0; c < 16; ++c)
      if ((r * 7 + c * 11) % 9 == 0) row[static_cast<size_t>(c)] = '@';
    rows.push_back(row);
  }
  EXPECT_TRUE(one_way_lanes(map_of(rows)).empty());
  EXPECT_TRUE(one_way_lanes(map_of({"....", "....", "...."})).empty());
}

}  // namespace
