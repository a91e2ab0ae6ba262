/*
 * Runs the planner on small maps and compares whole paths, not just their lengths, with paths
 * written by hand or with those of reference_solve. The table from cases() is put to the planner
 * and to the reference alike, so the later tests can use the reference as their measure. Those
 * tests plan repeatedly with one Planner under changing maps, constraint lists and deadlines,
 * since whatever it keeps between calls must not alter an answer.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "planner/planner.h"
#include "planner_fixtures.h"
#include "reference_planner.h"

namespace {

// One call and its answer. The rows become the map through map_of, and the name shows in the trace
// of a failed check.
struct Case {
  const char* name;
  std::vector<std::string> rows;
  Cell start;
  // Empty for an idle robot, which then only has to keep the constraints until the last of their
  // times.
  std::optional<Cell> package;
  // Has no effect on an idle robot's expected path, so those rows just give {0, 0}.
  Cell goal;
  std::vector<Constraint> constraints;
  // One step for each time from 0 to the arrival, or nullopt when there is no path. Among equally
  // short paths exactly this one is wanted.
  std::optional<Path> expected;
};

const std::vector<std::string> OPEN_3X3 = {"...", "...", "..."};
// Each step is the robot's cell and then the package's. The robot starts right behind the package,
// so two pushes bring it from column 1 to column 3.
const Path ONE_ROW_PUSH = {{{0, 0}, {0, 1}}, {{0, 1}, {0, 2}}, {{0, 2}, {0, 3}}};
// The same pushes one step later, for constraints that forbid only the first push at time 1.
const Path WAIT_THEN_PUSH = {{{0, 0}, {0, 1}}, {{0, 0}, {0, 1}}, {{0, 1}, {0, 2}}, {{0, 2}, {0, 3}}};

// Vertex constraints on `cell` at every time from 1 to `last`.
std::vector<Constraint> held_until(int32_t last, Cell cell) {
  // A `last` of 0 gives an empty list, that is, a call without constraints.
  std::vector<Constraint> out;
  for (int32_t t = 1; t <= last; ++t) out.push_back(vertex_constraint(t, cell));
  return out;
}

// `count` copies of `step`, then `rest`.
Path repeated(size_t count, Step step, const Path& rest) {
  // The copies fill times 0 to count - 1. With 23 copies and a rest of two steps the path has 25
  // steps and ends at time 24.
  Path path(count, step);
  path.insert(path.end(), rest.begin(), rest.end());
  return path;
}

// The idle cases come first, then the pushes, then maps without columns. Where several shortest
// paths exist, the expected one follows from trying wait, up, down, left, right in that order. For
// example, a vertex on {1, 1} at time 2 lets the robot wait at time 1 and then makes it leave, and
// up to {0, 1} is tried first; with that cell blocked it goes down to {2, 1}.
std::vector<Case> cases() {
  // At the horizon of 24, holding {0, 2} until 22 leaves pushes at 23 and 24, which still counts,
  // while holding it until 23 would mean arriving at 25 and gives nullopt. A robot that starts on
  // its package stays there until time 21 and steps back at 22: standing on the package adds 0 to
  // the reference's priority and standing beside it adds 1, so the late step off is found first.
  return {
      {"idle, no constraints", OPEN_3X3, {1, 1}, {}, {0, 0}, {}, idle_path({{1, 1}})},
      {"idle, no constraints, start off the map", OPEN_3X3, {-7, 40}, {}, {0, 0}, {}, idle_path({{-7, 40}})},
      {"idle, no constraints, start blocked", {"#.."}, {0, 0}, {}, {0, 2}, {}, idle_path({{0, 0}})},
      {"idle, vertex on start at 2: wait, then up",
       OPEN_3X3,
       {1, 1},
       {},
       {0, 0},
       {vertex_constraint(2, {1, 1})},
       idle_path({{1, 1}, {1, 1}, {0, 1}})},
      {"idle, same constraint twice",
       OPEN_3X3,
       {1, 1},
       {},
       {0, 0},
       {vertex_constraint(2, {1, 1}), vertex_constraint(2, {1, 1})},
       idle_path({{1, 1}, {1, 1}, {0, 1}})},
      {"idle, up blocked: down",
       {".#.", "...", "..."},
       {1, 1},
       {},
       {0, 0},
       {vertex_constraint(2, {1, 1})},
       idle_path({{1, 1}, {1, 1}, {2, 1}})},
      {"idle, up off the map: down",
       OPEN_3X3,
       {0, 1},
       {},
       {0, 0},
       {vertex_constraint(2, {0, 1})},
       idle_path({{0, 1}, {0, 1}, {1, 1}})},
      {"idle, constraint times 0 and less",
       OPEN_3X3,
       {1, 1},
       {},
       {0, 0},
       {vertex_constraint(0, {1, 1}), vertex_constraint(-3, {1, 1}), edge_constraint(0, {1, 1}, {0, 1})},
       idle_path({{1, 1}})},
      {"idle, boxed in", {".#.", "#.#", ".#."}, {1, 1}, {}, {0, 0}, {vertex_constraint(3, {1, 1})}, std::nullopt},
      {"idle, waits to the last constraint wherever it is",
       OPEN_3X3,
       {1, 1},
       {},
       {0, 0},
       {vertex_constraint(3, {0, 0})},
       idle_path({{1, 1}, {1, 1}, {1, 1}, {1, 1}})},
      {"idle, edge forbids the step up",
       OPEN_3X3,
       {1, 1},
       {},
       {0, 0},
       {vertex_constraint(1, {1, 1}), edge_constraint(1, {1, 1}, {0, 1})},
       idle_path({{1, 1}, {2, 1}})},
      {"idle, edge forbids neither the reverse move nor another time",
       OPEN_3X3,
       {1, 1},
       {},
       {0, 0},
       {vertex_constraint(1, {1, 1}), edge_constraint(1, {0, 1}, {1, 1}), edge_constraint(2, {1, 1}, {0, 1})},
       idle_path({{1, 1}, {0, 1}, {0, 1}})},
      {"idle, edge does not forbid standing on its cell after another move",
       OPEN_3X3,
       {1, 1},
       {},
       {0, 0},
       {vertex_constraint(1, {1, 1}), vertex_constraint(1, {0, 1}), edge_constraint(2, {1, 1}, {2, 1})},
       idle_path({{1, 1}, {2, 1}, {2, 1}})},
      {"idle, off-map start can only wait in",
       OPEN_3X3,
       {-1, 1},
       {},
       {0, 0},
       {vertex_constraint(1, {-1, 1})},
       idle_path({{-1, 1}, {0, 1}})},

      {"push, package on the goal whatever the constraints",
       OPEN_3X3,
       {0, 0},
       Cell{1, 1},
       {1, 1},
       {vertex_constraint(0, {1, 1}), vertex_constraint(1, {1, 1}), vertex_constraint(1, {0, 0})},
       Path{{{0, 0}, {1, 1}}}},
      {"push, package off the map on the goal", OPEN_3X3, {0, 0}, Cell{9, 9}, {9, 9}, {}, Path{{{0, 0}, {9, 9}}}},
      {"push, one free row", {"...."}, {0, 0}, Cell{0, 1}, {0, 3}, {}, ONE_ROW_PUSH},
      {"push, a later vertex on the goal changes nothing",
       {"...."},
       {0, 0},
       Cell{0, 1},
       {0, 3},
       {vertex_constraint(5, {0, 3})},
       ONE_ROW_PUSH},
      {"push, cell behind the package blocked: walk around",
       {"...", "..#", "..."},
       {1, 0},
       Cell{1, 1},
       {0, 1},
       {},
       Path{{{1, 0}, {1, 1}}, {{2, 0}, {1, 1}}, {{2, 1}, {1, 1}}, {{1, 1}, {0, 1}}}},
      {"push, cell behind the package off the map: walk around",
       OPEN_3X3,
       {1, 1},
       Cell{1, 0},
       {0, 0},
       {},
       Path{{{1, 1}, {1, 0}}, {{2, 1}, {1, 0}}, {{2, 0}, {1, 0}}, {{1, 0}, {0, 0}}}},
      {"push, package against the end of a row", {"...."}, {0, 1}, Cell{0, 0}, {0, 3}, {}, std::nullopt},
      {"push, vertex on the package's cell forbids waits and plain steps",
       {"....", "...."},
       {0, 0},
       Cell{0, 1},
       {0, 3},
       {vertex_constraint(1, {0, 1})},
       std::nullopt},
      {"push, vertex on the pushed-to cell: wait first",
       {"....", "...."},
       {0, 0},
       Cell{0, 1},
       {0, 3},
       {vertex_constraint(1, {0, 2})},
       WAIT_THEN_PUSH},
      {"push, edge on the package's move forbids that push",
       {"....", "...."},
       {0, 0},
       Cell{0, 1},
       {0, 3},
       {edge_constraint(1, {0, 1}, {0, 2})},
       WAIT_THEN_PUSH},
      {"push, edge on the package's move at another time or reversed",
       {"....", "...."},
       {0, 0},
       Cell{0, 1},
       {0, 3},
       {edge_constraint(3, {0, 1}, {0, 2}), edge_constraint(1, {0, 2}, {0, 1})},
       ONE_ROW_PUSH},
      {"push, edge binds the robot's own move too",
       {"....", "...."},
       {0, 0},
       Cell{0, 1},
       {0, 3},
       {edge_constraint(2, {0, 1}, {0, 2})},
       Path{{{0, 0}, {0, 1}}, {{0, 1}, {0, 2}}, {{0, 1}, {0, 2}}, {{0, 2}, {0, 3}}}},
      {"push, robot off the map steps in and pushes",
       {"...."},
       {0, -1},
       Cell{0, 0},
       {0, 2},
       {},
       Path{{{0, -1}, {0, 0}}, {{0, 0}, {0, 1}}, {{0, 1}, {0, 2}}}},
      {"push, robot on the package must step off it",
       {"...."},
       {0, 1},
       Cell{0, 1},
       {0, 3},
       {},
       Path{{{0, 1}, {0, 1}}, {{0, 0}, {0, 1}}, {{0, 1}, {0, 2}}, {{0, 2}, {0, 3}}}},
      {"push, package on a blocked cell", {".#.."}, {0, 0}, Cell{0, 1}, {0, 3}, {}, std::nullopt},
      {"push, goal blocked", {"...#"}, {0, 0}, Cell{0, 1}, {0, 3}, {}, std::nullopt},

      // A map of one row of four cells has a horizon of 24 steps.
      {"push, goal reached exactly at the horizon",
       {"...."},
       {0, 0},
       Cell{0, 1},
       {0, 3},
       held_until(22, {0, 2}),
       repeated(23, {{0, 0}, {0, 1}}, {{{0, 1}, {0, 2}}, {{0, 2}, {0, 3}}})},
      {"push, goal one step past the horizon",
       {"...."},
       {0, 0},
       Cell{0, 1},
       {0, 3},
       held_until(23, {0, 2}),
       std::nullopt},
      {"push, robot on the package, goal at the horizon",
       {"...."},
       {0, 1},
       Cell{0, 1},
       {0, 3},
       held_until(22, {0, 2}),
       repeated(22, {{0, 1}, {0, 1}}, {{{0, 0}, {0, 1}}, {{0, 1}, {0, 2}}, {{0, 2}, {0, 3}}})},
      {"push, robot off the map, goal at the horizon",
       {"...."},
       {0, -1},
       Cell{0, 0},
       {0, 3},
       held_until(21, {0, 1}),
       repeated(22, {{0, -1}, {0, 0}}, {{{0, 0}, {0, 1}}, {{0, 1}, {0, 2}}, {{0, 2}, {0, 3}}})},
      {"push, robot off the map, one push at the horizon",
       {"...."},
       {0, -1},
       Cell{0, 0},
       {0, 1},
       held_until(23, {0, 1}),
       repeated(24, {{0, -1}, {0, 0}}, {{{0, 0}, {0, 1}}})},
      {"no columns, idle robot waits",
       {""},
       {0, 0},
       {},
       {0, 0},
       {vertex_constraint(2, {5, 5})},
       idle_path({{0, 0}, {0, 0}, {0, 0}})},
      {"no columns, idle robot cannot wait", {""}, {0, 0}, {}, {0, 0}, {vertex_constraint(2, {0, 0})}, std::nullopt},
      {"no columns, package on the goal", {""}, {0, 0}, Cell{0, 1}, {0, 1}, {}, Path{{{0, 0}, {0, 1}}}},
      {"no columns, package elsewhere", {""}, {0, 0}, Cell{0, 1}, {0, 2}, {}, std::nullopt},
  };
}

// Every case runs under each pair_tables setting, and the path must be the same under all three.
TEST(SolveSingle, EdgeCasesGiveTheDescribedPaths) {
  // Lives through all settings and cases, so it meets each map with whatever the earlier calls
  // left in it.
  Planner shared;
  for (const PairTables when : {PairTables::WhenCostly, PairTables::Always, PairTables::Never}) {
    shared.options.pair_tables = when;
    for (const Case& c : cases()) {
      SCOPED_TRACE(c.name);
      const CellMap map = map_of(c.rows);
      Planner fresh;
      fresh.options.pair_tables = when;
      // Only the fresh planner gets both sizes set to 0; the shared one keeps its defaults in this
      // round too.
      if (when == PairTables::Never) fresh.options.dense_state_bits = fresh.options.dense_constraint_bits = 0;
      EXPECT_EQ(plan_alone(map, c.start, c.package, c.goal, c.constraints, fresh), c.expected);
      EXPECT_EQ(plan_alone(map, c.start, c.package, c.goal, c.constraints, shared), c.expected);
    }
  }
  // The reference has no options, so one pass is enough. It must match the handwritten paths
  // itself before other tests may rely on it.
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reference_solve(map_of(c.rows), c.start, c.package, c.goal, c.constraints), c.expected);
  }
}

// Goes back and forth between two maps of different size, 4x5 and 3x3, with different constraints,
// so that anything carried over from one map would show on the other.
TEST(SolveSingle, AReusedPlannerGivesTheSamePathAgain) {
  const CellMap map = map_of({".....", ".#...", "...#.", "....."});
  const CellMap other = map_of({"...", "#..", "..."});
  const std::vector<Constraint> on_a = {vertex_constraint(2, {0, 2}), edge_constraint(3, {1, 2}, {1, 3})};
  const std::vector<Constraint> on_b = {vertex_constraint(4, {1, 1}), vertex_constraint(1, {1, 2})};
  Planner planner;
  const auto first = plan_alone(map, {3, 0}, Cell{2, 1}, {0, 4}, on_a, planner);
  // Without a path here the later comparisons would only match nullopt with nullopt.
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(reference_solve(map, {3, 0}, Cell{2, 1}, {0, 4}, on_a), first);
  // First an idle robot, then one with a package, so that both kinds of search come between two
  // plans on the first map.
  for (const std::optional<Cell> b_package : {std::optional<Cell>{}, std::optional<Cell>{Cell{1, 1}}}) {
    EXPECT_EQ(plan_alone(other, {0, 0}, b_package, {2, 2}, on_b, planner),
              reference_solve(other, {0, 0}, b_package, {2, 2}, on_b));
    // Planned again after each visit to the other map, and the answer must equal the first one
    // step for step.
    EXPECT_EQ(plan_alone(map, {3, 0}, Cell{2, 1}, {0, 4}, on_a, planner), first);
  }
}

// A call still searching at its deadline ends with no path and says it was
// stopped; the same planner without a deadline answers as a new one would.
TEST(SolveSingle, ADeadlineStopsTheSearchingCallsOnly) {
  const CellMap map = map_of({".....", ".#...", "...#.", "....."});
  struct StopCase {
    const char* name;
    std::optional<Cell> package;
    std::vector<Constraint> constraints;
    // Compared with stats.stopped directly, so it is the exact count wanted: 1 for a call cut
    // short, 0 for one that answers at once.
    uint64_t stopped;  // whether the call searches at all
  };
  const StopCase cases[] = {
      {"push", Cell{2, 1}, {vertex_constraint(2, {0, 2})}, 1},
      {"idle under constraints", std::nullopt, held_until(3, {3, 0}), 1},
      {"idle without constraints", std::nullopt, {}, 0},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Task task{{3, 0}, c.package, {0, 4}};
    Planner planner;
    // Already a second past, so the outcome does not depend on how fast the machine is.
    planner.deadline = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    PlannerStats stats;
    const auto stopped = plan_robot(planner, map, task, c.constraints, stats);
    EXPECT_EQ(stats.stopped, c.stopped);
    // A call that does not search may still return its path, so nullopt is asked only of the
    // stopped ones.
    if (c.stopped != 0) {
      EXPECT_EQ(stopped, std::nullopt);
    }
    // The same planner goes on after the broken-off search, so anything half done that it left
    // behind would show in the next answer.
    planner.deadline.reset();
    // New statistics, so that the stop counted above cannot be mistaken for one in this call.
    PlannerStats later;
    EXPECT_EQ(plan_robot(planner, map, task, c.constraints, later),
              reference_solve(map, task.start, task.package, task.goal, c.constraints));
    EXPECT_EQ(later.stopped, 0u);
  }
}

// The same robot planned again and again under lists that make it arrive
// earlier, later, at the horizon and past it, so that whatever the planner
// remembers of its last arrival lies above, at and below the new answer.
TEST(SolveSingle, RepeatedPlanningOfOneRobotUnderChangingLists) {
  // One row leaves no way around, so a hold on {0, 2} until time h puts the first push at h + 1
  // and the arrival at h + 2, against a horizon of 24.
  const CellMap map = map_of({"...."});
  // The arrivals are 23, 24, 2, 24, none, 12, 23, 24, 7, none and 2. The order matters: it has
  // rises, falls and a failed call followed by one that succeeds.
  const int32_t holds[] = {21, 22, 0, 22, 23, 10, 21, 22, 5, 23, 0};
  for (const PairTables when : {PairTables::WhenCostly, PairTables::Always, PairTables::Never}) {
    // One planner for the whole list of holds, but a new one for each setting, so that each
    // setting starts with nothing remembered.
    Planner planner;
    planner.options.pair_tables = when;
    if (when == PairTables::Never) planner.options.dense_state_bits = planner.options.dense_constraint_bits = 0;
    for (const int32_t hold : holds) {
      SCOPED_TRACE(hold);
      const std::vector<Constraint> constraints = held_until(hold, {0, 2});
      EXPECT_EQ(plan_alone(map, {0, 0}, Cell{0, 1}, {0, 3}, constraints, planner),
                reference_solve(map, {0, 0}, Cell{0, 1}, {0, 3}, constraints));
    }
  }
}

// Coordinates at the ends of int32 would overflow if a step or a distance were computed in 32
// bits, so the planner must agree with the reference, which widens to 64.
TEST(SolveSingle, StartsAtTheEdgesOfTheIntegerRange) {
  const CellMap map = map_of({"...", "...", "..."});
  const int32_t big = std::numeric_limits<int32_t>::max();
  const int32_t small = std::numeric_limits<int32_t>::min();
  // The first one binds the idle robot that starts on {big, small}: it can wait at time 1, but at
  // time 2 it may neither stay nor reach the map, so it has no path.
  const std::vector<Constraint> constraints = {vertex_constraint(2, {big, small}), vertex_constraint(3, {1, 1})};
  // Robot off the map, package off the map, and an idle robot off the map. A robot so far out can
  // only wait, as no single step brings it onto the map.
  const std::vector<std::pair<Cell, std::optional<Cell>>> starts = {{{big, big}, Cell{1, 1}},
                                                                    {{small, small}, Cell{1, 1}},
                                                                    {{1, 1}, Cell{big, small}},
                                                                    {{big, small}, std::nullopt},
                                                                    {{0, 0}, Cell{small, big}}};
  Planner planner;
  for (const auto& [start, package] : starts) {
    // The second goal equals the package's start in the third entry, which is therefore solved at
    // time 0 with a path of one step although the package is off the map.
    for (const Cell goal : {Cell{0, 1}, Cell{big, small}}) {
      EXPECT_EQ(plan_alone(map, start, package, goal, constraints, planner),
                reference_solve(map, start, package, goal, constraints));
    }
  }
}

}  // namespace
