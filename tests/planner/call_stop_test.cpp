// A call ended by the caller's stop flag gives no path and is counted as
// stopped, wherever it stood: building the map's tables or settling the push
// distances of a new goal. What it leaves behind must not change a later
// answer, so the same planner, once the flag is down, answers as a fresh one.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "planner/planner.h"
#include "planner_fixtures.h"

namespace {

// Big enough that the map's tables and a goal's push distances take many
// thousands of steps, so the flag is seen in the middle of each.
CellMap open_map(int32_t side) {
  std::vector<std::string> rows(static_cast<size_t>(side), std::string(static_cast<size_t>(side), '.'));
  for (int32_t row = 3; row < side - 3; row += 7) rows[static_cast<size_t>(row)][static_cast<size_t>(side / 2)] = '#';
  return map_of(rows);
}

struct Case {
  const char* name;
  bool tables_first;  // the map's tables are built before the flag goes up
};

TEST(CallStop, StoppedCallLeavesNothingThatChangesLaterAnswers) {
  const CellMap map = open_map(160);
  const Task push{.start = {1, 0}, .package = Cell{1, 1}, .goal = {150, 140}};
  const Task idle{.start = {5, 5}, .package = std::nullopt, .goal = {5, 5}};
  const std::vector<Constraint> idle_moves = {vertex_constraint(2, {5, 5})};

  Planner fresh;
  PlannerStats fresh_stats;
  const auto expected = plan_robot(fresh, map, push, {}, fresh_stats);
  ASSERT_TRUE(expected.has_value());

  for (const Case& c : {Case{"while building the map's tables", false}, Case{"while settling push distances", true}}) {
    SCOPED_TRACE(c.name);
    Planner planner;
    PlannerStats stats;
    if (c.tables_first) {
      ASSERT_TRUE(plan_robot(planner, map, idle, idle_moves, stats).has_value());
    }
    std::atomic<bool> flag{true};
    planner.stop = &flag;
    EXPECT_FALSE(plan_robot(planner, map, push, {}, stats).has_value());
    EXPECT_EQ(stats.stopped, 1u);
    flag = false;
    EXPECT_EQ(plan_robot(planner, map, push, {}, stats), expected);
    EXPECT_EQ(stats.stopped, 1u);
  }
}

}  // namespace
