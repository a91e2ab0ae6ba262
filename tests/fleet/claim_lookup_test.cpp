// The look-ups of who holds a cell at a step: in the reservations right on
// both sides of the steps the per-cell bitmap covers and after a path is
// taken back, and in the table of colliding paths, where robots may share a
// cell, while one of them still claims it.
#include <gtest/gtest.h>

#include "fleet/path_table.h"
#include "fleet/reservations.h"

namespace {

// A robot without a package on `cell` from step `from` to step `to`, then one step on to `cell + 1` where it ends.
IndexPath stay(int32_t cell, int32_t from, int32_t to) {
  IndexPath path;
  for (int32_t time = 0; time < from; ++time) path.push_back({cell + 2, cell + 2});
  for (int32_t time = from; time <= to; ++time) path.push_back({cell, cell});
  path.push_back({cell + 1, cell + 1});
  return path;
}

TEST(ClaimLookup, ReservationsAnswerAcrossTheBitmapsEdgeAndAfterRelease) {
  Reservations reservations = empty_reservations(8);
  const IndexPath path = stay(3, NEAR_STEPS - 2, NEAR_STEPS + 1);
  reserve_path(reservations, 4, path);
  for (int32_t time = NEAR_STEPS - 3; time <= NEAR_STEPS + 2; ++time) {
    const bool on = time >= NEAR_STEPS - 2 && time <= NEAR_STEPS + 1;
    EXPECT_EQ(holder(reservations, time, 3), on ? 4 : -1) << time;
    EXPECT_EQ(holder(reservations, time, 0), -1) << time;
  }
  EXPECT_EQ(holder(reservations, 0, 5), 4);
  EXPECT_EQ(occupant(reservations, NEAR_STEPS + 2, 4), 4);  // parked at its end
  reserve_step(reservations, 9, 7, 0);
  EXPECT_EQ(holder(reservations, 7, 0), 9);
  release_step(reservations, 7, 0);
  EXPECT_EQ(holder(reservations, 7, 0), -1);
  release_path(reservations, path);
  for (int32_t time = 0; time <= NEAR_STEPS + 2; ++time) {
    EXPECT_EQ(holder(reservations, time, 3), -1) << time;
    EXPECT_EQ(holder(reservations, time, 5), -1) << time;
  }
  reserve_path(reservations, 2, path);
  EXPECT_EQ(holder(reservations, NEAR_STEPS - 1, 3), 2);
  clear_reservations(reservations, {path});
  EXPECT_EQ(holder(reservations, NEAR_STEPS - 1, 3), -1);
  EXPECT_EQ(holder(reservations, NEAR_STEPS, 3), -1);
}

TEST(ClaimLookup, PathTableKeepsACellClaimedWhileAnotherRobotStillHoldsIt) {
  for (const int32_t from : {int32_t{0}, NEAR_STEPS - 1, NEAR_STEPS + 3}) {
    PathTable table = empty_path_table(8);
    const IndexPath first = stay(3, from, from + 2);
    const IndexPath second = stay(3, from + 1, from + 1);
    add_path(table, 0, first);
    add_path(table, 1, second);
    EXPECT_EQ(holders_at(table, from + 1, 3, -1), 2) << from;
    remove_path(table, 0, first);
    EXPECT_EQ(holders_at(table, from + 1, 3, -1), 1) << from;
    EXPECT_EQ(holders_at(table, from, 3, -1), 0) << from;
    EXPECT_EQ(holders_at(table, from + 2, 3, -1), 0) << from;
    std::vector<AgentId> robots;
    robots_at(table, from + 1, 3, robots);
    EXPECT_EQ(robots, std::vector<AgentId>{1}) << from;
    remove_path(table, 1, second);
    EXPECT_EQ(holders_at(table, from + 1, 3, -1), 0) << from;
  }
}

}  // namespace
