// The ways packages take in tight aisles: lines are the straight runs of two
// or more cells in no 2 x 2 block of open cells; a push against the way of
// another package moving along a line is refused, in the same step too, and a
// line its packages have left takes either way again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lifelong/aisle_locks.h"
#include "lifelong/grid_moves.h"
#include "lifelong_problems.h"

namespace {

using lifelong_test::map_of;

// Two rooms joined by a one-wide aisle along row 1 (columns 3 to 7) and a
// one-wide shaft down column 9 from row 3.
const std::vector<std::string> AISLE = {
    "...@@@@@...",
    "...........",
    "...@@@@@...",
    "@@@@@@@@@.@",
    "@@@@@@@@@.@",
    "@@@@@@@@@.@",
};

constexpr int UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3;

int32_t at(const CompetitionMap& map, int row, int column) { return row * map.width + column; }

TEST(AisleLocks, LinesAreTheStraightRunsOfTightCells) {
  const CompetitionMap map = map_of(AISLE);
  const AisleLocks locks = aisle_locks(map, 0, true);
  const auto line = [&](int row, int column, int axis) {
    return locks.line[static_cast<size_t>(at(map, row, column)) * 2 + static_cast<size_t>(axis)];
  };
  const int32_t aisle = line(1, 3, 1);
  ASSERT_GE(aisle, 0);
  for (int column = 3; column <= 7; ++column) EXPECT_EQ(line(1, column, 1), aisle) << column;
  for (const int column : {0, 1, 2, 8, 9, 10}) EXPECT_EQ(line(1, column, 1), -1) << column;
  // The aisle's cells are tight one at a time down the columns: no line runs across it.
  for (int column = 3; column <= 7; ++column) EXPECT_EQ(line(1, column, 0), -1) << column;
  const int32_t shaft = line(3, 9, 0);
  ASSERT_GE(shaft, 0);
  EXPECT_NE(shaft, aisle);
  for (int row = 3; row <= 5; ++row) EXPECT_EQ(line(row, 9, 0), shaft) << row;
  EXPECT_EQ(line(2, 9, 0), -1);
  EXPECT_EQ(locks.going.size(), 2u);
  // A map of open rooms has no lines.
  EXPECT_TRUE(aisle_locks(map_of({"....", "....", "...."}), 0, true).going.empty());
}

TEST(AisleLocks, APushAgainstAnotherPackagesWayIsRefused) {
  const CompetitionMap map = map_of(AISLE);
  // Robot 0's package went right into the aisle; robot 1 asks for pushes of its own.
  struct Case {
    const char* name;
    int32_t to_row, to_column;
    int heading;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"into the aisle against its way", 1, 7, LEFT, false},
      {"along the aisle against its way", 1, 5, LEFT, false},
      {"into the aisle its way", 1, 3, RIGHT, true},
      {"across the aisle, on no line down the columns", 1, 5, DOWN, true},
      {"down the shaft, another line", 4, 9, DOWN, true},
      {"up the shaft", 3, 9, UP, true},
      {"in the open room", 1, 1, LEFT, true},
  };
  AisleLocks locks = aisle_locks(map, 2, true);
  const auto push_of_robot_0 = [&](int from_column, int to_column) {
    note_pushes(locks, map, {at(map, 1, from_column), NOWHERE},
                {to_column < 0 ? NOWHERE : at(map, 1, to_column), NOWHERE});
  };
  push_of_robot_0(4, 5);
  for (const Case& c : cases)
    EXPECT_EQ(push_keeps_way(locks, 1, at(map, c.to_row, c.to_column), c.heading), c.allowed) << c.name;
  // The package that holds the way may turn back while it is alone in the aisle.
  EXPECT_TRUE(push_keeps_way(locks, 0, at(map, 1, 4), LEFT));
  // Standing still, it keeps its way.
  push_of_robot_0(5, 5);
  EXPECT_FALSE(push_keeps_way(locks, 1, at(map, 1, 7), LEFT));
  // Once it has left the aisle, the aisle takes either way.
  push_of_robot_0(5, 6);
  push_of_robot_0(6, 7);
  EXPECT_FALSE(push_keeps_way(locks, 1, at(map, 1, 7), LEFT));
  push_of_robot_0(7, 8);
  EXPECT_TRUE(push_keeps_way(locks, 1, at(map, 1, 7), LEFT));
  // A package that leaves the map leaves its way too.
  push_of_robot_0(2, 3);
  EXPECT_FALSE(push_keeps_way(locks, 1, at(map, 1, 7), LEFT));
  push_of_robot_0(3, -1);
  EXPECT_TRUE(push_keeps_way(locks, 1, at(map, 1, 7), LEFT));
}

TEST(AisleLocks, TwoPackagesEnteringFromBothEndsInOneStepDoNotBothGo) {
  const CompetitionMap map = map_of(AISLE);
  AisleLocks locks = aisle_locks(map, 2, true);
  EXPECT_TRUE(push_keeps_way(locks, 0, at(map, 1, 3), RIGHT));
  count_push(locks, 0, at(map, 1, 3), RIGHT, 1);
  EXPECT_FALSE(push_keeps_way(locks, 1, at(map, 1, 7), LEFT));
  // A push the step gives up frees the way again.
  count_push(locks, 0, at(map, 1, 3), RIGHT, -1);
  EXPECT_TRUE(push_keeps_way(locks, 1, at(map, 1, 7), LEFT));
  // Packages following each other the same way all go.
  count_push(locks, 0, at(map, 1, 3), RIGHT, 1);
  EXPECT_TRUE(push_keeps_way(locks, 1, at(map, 1, 3), RIGHT));
}

}  // namespace
