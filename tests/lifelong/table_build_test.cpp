/*
 * Checks that distance tables built in portions under a work allowance equal those built in one
 * go. DistanceTables holds the map, the finished tables, the open builds and work_left, which the
 * tests refill before each portion. The *_if_allowed calls return null until a table is finished,
 * and grow_open_builds advances builds nobody asks for again. Further tests cover eviction by
 * bytes, agreement between two ways of judging pushes, and whole planner runs with a small
 * allowance per step.
 */
#include <gtest/gtest.h>

#include <string>

#include "checker/lifelong_log.h"
#include "lifelong/distance_tables.h"
#include "lifelong/lifelong.h"
#include "lifelong/lifelong_problems.h"
#include "lifelong/run_log.h"
#include "lifelong/side_distances.h"

using namespace lifelong_test;

namespace {

// Open space, a dead end, corners and a pocket a package cannot leave.
const std::vector<std::string> YARD = {
    "..........",
    ".@@@@.....",
    ".@...@.@..",
    ".@.@.@.@..",
    "...@...@@.",
    "@@@@..@...",
    "......@.@.",
    ".@@@..@...",
};

// The tests that call this use only the map; the robot and the task play no part in them.
CompetitionProblem yard(const std::string& name) { return load({YARD, {{0, 0}}, {{{0, 1}, {0, 2}}}}, name); }

// The table stays null if the build never finished; calls includes the one that returned it.
struct Growth {
  const DistanceTable* table = nullptr;
  int calls = 0;
};

// Asks for a table with `cells` of allowance per call until it is finished.
template <typename Ask>
Growth grow_by(DistanceTables& tables, uint64_t cells, const Ask& ask) {
  Growth growth;
  // The limit of 1000 turns a build that makes no progress into a null table, which the callers
  // assert against, not an endless loop.
  while (!growth.table && growth.calls < 1000) {
    tables.work_left = cells;
    growth.table = ask();
    ++growth.calls;
  }
  return growth;
}

TEST(TableBuild, ATableCutAtItsAllowanceIsResumedToTheWholeTable) {
  const CompetitionProblem problem = yard("cut");
  // Cell (2, 2), as the yard is ten cells wide.
  const int32_t target = 2 * 10 + 2;
  DistanceTables whole;
  whole.map = &problem.map;
  // The last allowance, 1048576, far exceeds the yard's 80 cells, so the walk and side tables must
  // each finish in a single call.
  for (const uint64_t cells : {uint64_t{1}, uint64_t{7}, uint64_t{40}, uint64_t{1} << 20}) {
    // A fresh set for each allowance; a table finished in an earlier round would otherwise be
    // found ready.
    DistanceTables cut;
    cut.map = &problem.map;
    const Growth walk = grow_by(cut, cells, [&] { return walk_table_if_allowed(cut, target); });
    ASSERT_NE(walk.table, nullptr) << cells;
    EXPECT_EQ(*walk.table, walk_table(whole, target)) << cells;
    const Growth sides = grow_by(cut, cells, [&] { return side_table_if_allowed(cut, target); });
    ASSERT_NE(sides.table, nullptr) << cells;
    EXPECT_EQ(*sides.table, side_table(whole, target)) << cells;
    // Every cell the walk reaches takes one unit: a small allowance needs many steps, a large one one.
    if (cells == 1) {
      EXPECT_GT(walk.calls, 40);
    }
    if (cells == uint64_t{1} << 20) {
      EXPECT_EQ(walk.calls + sides.calls, 2);
    }
    // A finished build must leave the open ones, or it would go on taking up a place among them.
    EXPECT_TRUE(cut.walk_building.empty() && cut.side_building.empty());
  }
}

TEST(TableBuild, OpenBuildsAreBoundedAndFinishedWithoutBeingAskedAgain) {
  const CompetitionProblem problem = yard("open");
  DistanceTables tables;
  tables.map = &problem.map;
  // The first OPEN_BUILDS targets each open a build. The last two are over the bound: they also
  // get null, but no build is kept for them.
  for (int32_t target = 0; target < static_cast<int32_t>(OPEN_BUILDS) + 2; ++target) {
    tables.work_left = 3;
    EXPECT_EQ(walk_table_if_allowed(tables, target), nullptr) << target;
  }
  EXPECT_EQ(tables.walk_building.size(), OPEN_BUILDS);
  EXPECT_FALSE(tables.walk_building.contains(static_cast<int32_t>(OPEN_BUILDS)));
  for (int step = 0; step < 1000 && !tables.walk_building.empty(); ++step) {
    tables.work_left = 5;
    grow_open_builds(tables);
  }
  EXPECT_TRUE(tables.walk_building.empty());
  DistanceTables whole;
  whole.map = &problem.map;
  for (int32_t target = 0; target < static_cast<int32_t>(OPEN_BUILDS); ++target) {
    ASSERT_TRUE(tables.walk.contains(target)) << target;
    EXPECT_EQ(tables.walk.at(target), walk_table(whole, target)) << target;
  }
}

TEST(TableBuild, TablesPastTheirBytesGoLeastRecentlyAskedForFirst) {
  const CompetitionProblem problem = yard("evict");
  DistanceTables tables;
  tables.map = &problem.map;
  // 80 cells of two bytes make 160 bytes a table, so the five tables below take 800.
  const uint64_t one = problem.map.free.size() * sizeof(uint16_t);
  for (const int32_t target : {0, 2, 4, 6, 8}) ASSERT_NE(walk_table_if_allowed(tables, target), nullptr);
  ASSERT_NE(walk_table_if_allowed(tables, 0), nullptr);  // asked for again: now the most recent
  evict_tables(tables, 5 * one);
  EXPECT_EQ(tables.walk.size(), 5u);  // within its bytes: nothing goes
  // 800 bytes exceed the limit of 640, and eviction goes on down to 480. Targets 2 and 4 go,
  // because 0 was renewed by the second request.
  evict_tables(tables, 4 * one);      // down to three quarters: three tables stay
  EXPECT_EQ(table_bytes(tables), 3 * one);
  for (const int32_t target : {0, 6, 8}) EXPECT_TRUE(tables.walk.contains(target)) << target;
}

TEST(TableBuild, ReachabilityAgreesWithCountedPushesOnEveryPair) {
  const CompetitionProblem problem = yard("reach");
  // Separate sets keep push_reachable from drawing on tables that push_length has already built.
  DistanceTables counted;
  counted.map = &problem.map;
  DistanceTables reached;
  reached.map = &problem.map;
  const int32_t cells = static_cast<int32_t>(problem.map.free.size());
  size_t unreachable = 0;
  for (int32_t from = 0; from < cells; ++from)
    for (int32_t to = 0; to < cells; ++to) {
      const bool expected = push_length(counted, from, to).has_value();
      // Only pairs with both ends open are counted, so walls alone cannot satisfy the final check.
      unreachable += !expected && is_open(problem.map, from) && is_open(problem.map, to);
      EXPECT_EQ(push_reachable(reached, from, to), expected) << from << " -> " << to;
    }
  EXPECT_GT(unreachable, 0u);  // the yard has cells a package cannot leave or reach
}

TEST(TableBuild, RunsWithTablesBuiltInPartsAreValidAndRepeatable) {
  const CompetitionProblem problem =
      load({YARD, {{0, 0}, {7, 9}, {6, 0}}, {{{0, 3}, {0, 8}}, {{4, 9}, {7, 4}}, {{2, 8}, {0, 6}}, {{6, 3}, {6, 5}}}},
           "parts");
  LifelongOptions options;
  options.steps = 120;
  options.step_seconds.reset();
  options.step_expansions = 2000;
  // The yard has 55 open cells, so at 25 units a step a walk table covering them needs at least
  // three steps and the planner has to move before it is complete.
  options.table_cells_per_step = 25;
  const auto untimed = [&] {
    LifelongLog log = run_lifelong(problem, options);
    // Wall-clock times differ between runs, so they are zeroed before the two logs are compared as
    // text.
    std::fill(log.step_seconds.begin(), log.step_seconds.end(), 0.0);
    log.preprocessing_seconds = 0;
    return log;
  };
  const LifelongLog log = untimed();
  auto read = read_lifelong_log(log_document(log));
  ASSERT_TRUE(std::holds_alternative<LifelongLogDocument>(read));
  auto checked = check_lifelong_log(problem, std::get<LifelongLogDocument>(read));
  EXPECT_FALSE(std::holds_alternative<std::string>(checked)) << std::get<std::string>(checked);
  // A log in which nothing is delivered could still be valid and repeatable, so progress is
  // checked separately.
  EXPECT_GT(log.finished, 0u);
  EXPECT_EQ(log_document(log), log_document(untimed()));
}

}  // namespace
