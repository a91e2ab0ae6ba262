// The high-level search with the real planner: the root, the order in which
// children are made and examined, failing children, the budget, and planner
// calls saved for a robot asked again under a constraint set it had before.
#include <gtest/gtest.h>

#include "coordinator/coordinator.h"
#include "coordinator/reference_detector.h"
#include "support/grid_rows.h"

namespace {

Task push(Cell start, Cell package, Cell goal) { return {start, package, goal}; }
Task idle(Cell start) { return {start, std::nullopt, start}; }

Path walk(std::initializer_list<Cell> cells) {
  Path path;
  for (const Cell cell : cells) path.push_back({cell, cell});
  return path;
}

// A joint plan: every path starts where its task starts, every package ends
// on its goal, and no two robots collide.
void expect_joint_plan(const TaskList& tasks, const std::vector<Path>& paths) {
  ASSERT_EQ(paths.size(), tasks.size());
  for (size_t a = 0; a < tasks.size(); ++a) {
    ASSERT_FALSE(paths[a].empty()) << "robot " << a;
    EXPECT_EQ(paths[a].front().robot_cell, tasks[a].start) << "robot " << a;
    if (tasks[a].package) {
      EXPECT_EQ(paths[a].front().package_cell, *tasks[a].package) << "robot " << a;
      EXPECT_EQ(paths[a].back().package_cell, tasks[a].goal) << "robot " << a;
    }
  }
  EXPECT_EQ(reference::find_first_conflict(paths), std::nullopt);
}

std::vector<int32_t> examined_ids(const SearchTrace& trace) {
  std::vector<int32_t> ids;
  for (const auto& node : trace.examined) ids.push_back(node.id);
  return ids;
}

TEST(CbsSearch, NoTasksGiveAnEmptyPlan) {
  CoordinatorStats stats;
  const auto result = cbs_search({}, map_of({"..."}), &stats);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->empty());
  EXPECT_EQ(stats.planner.calls, 0u);
  EXPECT_EQ(stats.nodes_examined, 1u);
}

TEST(CbsSearch, OneTaskGetsItsUnconstrainedPath) {
  CoordinatorStats stats;
  const auto result = cbs_search({push({0, 0}, {0, 1}, {0, 3})}, map_of({"...."}), &stats);
  ASSERT_TRUE(result.has_value());
  const Path expected{{{0, 0}, {0, 1}}, {{0, 1}, {0, 2}}, {{0, 2}, {0, 3}}};
  EXPECT_EQ(*result, std::vector<Path>{expected});
  EXPECT_EQ(stats.nodes_examined, 1u);
  EXPECT_EQ(stats.planner.calls, 1u);
}

TEST(CbsSearch, RobotWithoutPathAtTheRootEndsTheSearch) {
  // A package off the map can never be reached, so its robot has no path.
  const Task stuck = push({1, 0}, {-3, -3}, {0, 1});
  struct RootCase {
    const char* name;
    TaskList tasks;
    uint64_t planner_calls;
  };
  const RootCase cases[] = {
      {"first robot", {stuck, idle({0, 0}), idle({0, 2})}, 1},
      {"second robot", {idle({0, 0}), stuck, idle({0, 2})}, 2},
      {"last robot", {idle({0, 0}), idle({0, 2}), stuck}, 3},
  };
  for (const auto& c : cases) {
    CoordinatorStats stats;
    EXPECT_EQ(cbs_search(c.tasks, map_of({"...", "..."}), &stats), std::nullopt) << c.name;
    EXPECT_EQ(stats.planner.calls, c.planner_calls) << c.name;
    EXPECT_EQ(stats.nodes_examined, 0u) << c.name;
  }
}

TEST(CbsSearch, EqualChildrenAreExaminedAgent1First) {
  // Robot 0 pushes its package onto robot 1's cell at step 1. Holding the
  // push back and stepping robot 1 aside cost one step each; the first child
  // (robot 0 delayed) meets robot 1 again, the second is the answer.
  const TaskList tasks{push({0, 0}, {0, 1}, {0, 2}), idle({0, 2})};
  SearchTrace trace;
  CoordinatorStats stats;
  const auto result = cbs_search(tasks, map_of({".....", "....."}), &stats, &trace);
  ASSERT_TRUE(result.has_value());
  expect_joint_plan(tasks, *result);

  ASSERT_GE(trace.examined.size(), 1u);
  const Conflict meeting{ConflictKind::Vertex, 0, 1, 1, {0, 2}, {}, {}};
  EXPECT_EQ(trace.examined[0].conflict, meeting);
  ASSERT_GE(trace.children.size(), 2u);
  EXPECT_EQ(trace.children[0].robot, 0);
  EXPECT_EQ(trace.children[0].constraint, vertex_constraint(1, {0, 2}));
  EXPECT_EQ(trace.children[0].id, 1);
  EXPECT_EQ(trace.children[1].robot, 1);
  EXPECT_EQ(trace.children[1].constraint, vertex_constraint(1, {0, 2}));
  EXPECT_EQ(trace.children[1].id, 2);

  EXPECT_EQ(examined_ids(trace), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(trace.examined[1].cost, trace.examined[2].cost);
  EXPECT_EQ((*result)[0], (Path{{{0, 0}, {0, 1}}, {{0, 1}, {0, 2}}}));
  EXPECT_EQ((*result)[1], walk({{0, 2}, {1, 2}}));
}

TEST(CbsSearch, CheaperChildIsExaminedFirst) {
  // Robot 1's package reaches robot 0's cell at step 3. Stepping robot 0
  // aside costs three steps, holding the push back one, so the search follows
  // the delays (ids 2, 4) until they cost as much as the step aside (id 1),
  // which wins the tie by its lower id.
  const TaskList tasks{idle({0, 4}), push({0, 0}, {0, 1}, {0, 4})};
  SearchTrace trace;
  CoordinatorStats stats;
  const auto result = cbs_search(tasks, map_of({".....", "....."}), &stats, &trace);
  ASSERT_TRUE(result.has_value());
  expect_joint_plan(tasks, *result);

  ASSERT_GE(trace.examined.size(), 1u);
  const Conflict meeting{ConflictKind::Vertex, 0, 1, 3, {0, 4}, {}, {}};
  EXPECT_EQ(trace.examined[0].conflict, meeting);
  EXPECT_EQ(examined_ids(trace), (std::vector<int32_t>{0, 2, 4, 1}));
  EXPECT_EQ((*result)[0], walk({{0, 4}, {0, 4}, {0, 4}, {1, 4}}));
  EXPECT_EQ((*result)[1], (Path{{{0, 0}, {0, 1}}, {{0, 1}, {0, 2}}, {{0, 2}, {0, 3}}, {{0, 3}, {0, 4}}}));
  // Eight answers make the children; two of the examined ones were known
  // only by their arrival until then. Five of the ten are read from arrival
  // layers, four of them built, and the other five are calls.
  EXPECT_EQ(stats.planner.calls + stats.answers_layered, 10u);
  EXPECT_EQ(stats.answers_layered, 5u);
  EXPECT_EQ(stats.planner.layer_builds, 4u);
}

TEST(CbsSearch, SwapForbidsEachRobotItsOwnMove) {
  // Both robots walk along the top row to get behind their packages and
  // cross between steps 1 and 2.
  const TaskList tasks{push({0, 0}, {1, 2}, {2, 2}), push({0, 3}, {1, 1}, {2, 1})};
  SearchTrace trace;
  CoordinatorStats stats;
  const auto result = cbs_search(tasks, map_of({"....", "....", "...."}), &stats, &trace);
  ASSERT_TRUE(result.has_value());
  expect_joint_plan(tasks, *result);

  ASSERT_GE(trace.examined.size(), 1u);
  const Conflict swap{ConflictKind::Edge, 0, 1, 2, {}, {{0, 1}, {0, 2}}, {{0, 2}, {0, 1}}};
  EXPECT_EQ(trace.examined[0].conflict, swap);
  ASSERT_GE(trace.children.size(), 2u);
  EXPECT_EQ(trace.children[0].robot, 0);
  EXPECT_EQ(trace.children[0].constraint, edge_constraint(2, {0, 1}, {0, 2}));
  EXPECT_EQ(trace.children[1].robot, 1);
  EXPECT_EQ(trace.children[1].constraint, edge_constraint(2, {0, 2}, {0, 1}));
}

TEST(CbsSearch, NodeWhoseChildrenBothFailEndsOnlyItsBranch) {
  // Robot 2 starts on its package's cell, so the package still stands there
  // at step 1 whatever the robot does. Node 4 has robot 1 step right onto
  // that cell at step 1, its other ways out (its own cell and the cell below)
  // being forbidden at step 1 already: neither robot can be re-planned.
  const TaskList tasks{idle({1, 0}), idle({0, 0}), push({0, 1}, {0, 1}, {0, 2})};
  SearchTrace trace;
  CoordinatorStats stats;
  const auto result = cbs_search(tasks, map_of({"...", "..."}), &stats, &trace);
  ASSERT_TRUE(result.has_value());
  expect_joint_plan(tasks, *result);

  EXPECT_EQ(examined_ids(trace), (std::vector<int32_t>{0, 1, 2, 4, 3, 6, 7}));
  std::vector<ChildAttempt> of_node_4;
  for (const auto& child : trace.children)
    if (child.parent_id == 4) of_node_4.push_back(child);
  ASSERT_EQ(of_node_4.size(), 2u);
  EXPECT_EQ(of_node_4[0].robot, 1);
  EXPECT_EQ(of_node_4[0].constraint, vertex_constraint(1, {0, 1}));
  EXPECT_EQ(of_node_4[0].id, std::nullopt);
  EXPECT_EQ(of_node_4[1].robot, 2);
  EXPECT_EQ(of_node_4[1].constraint, vertex_constraint(1, {0, 1}));
  EXPECT_EQ(of_node_4[1].id, std::nullopt);
  // Failed children take no id: the next child made after them gets 7.
  std::vector<int32_t> ids;
  for (const auto& child : trace.children)
    if (child.id) ids.push_back(*child.id);
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], static_cast<int32_t>(i) + 1);
}

TEST(CbsSearch, SpendsTheBudgetOnChildrenThatChangeNothing) {
  struct BudgetCase {
    const char* name;
    TaskList tasks;
    CellMap map;
    uint64_t calls;
    uint64_t layered;
  };
  // Two calls at the root and at most two answers for the root's children;
  // every later child repeats a constraint set its robot was planned under before.
  const BudgetCase cases[] = {
      // A vertex constraint at step 0 never binds the start, so both children equal the root.
      {"same start cells", {idle({1, 1}), idle({1, 1})}, map_of({"...", "...", "..."}), 4, 0},
      // Robot 1's package reaches robot 0 at step 2, after robot 0 has
      // finished: robot 0's child keeps its path and the root's cost, while
      // any way round for robot 1 costs more. A joint plan exists (robot 1
      // pushes its package down, along row 2 and up onto its goal) but is
      // never reached. Robot 0's root path obeys its child's constraint, so
      // that child's arrival and path are known without a call; robot 1's
      // child is answered from arrival layers built under the root's set.
      {"finished robot in the way",
       {push({2, 3}, {1, 3}, {0, 3}), push({1, 0}, {1, 1}, {1, 4})},
       map_of({".....", ".....", ".....", "....."}),
       2,
       1},
  };
  for (const auto& c : cases) {
    CoordinatorStats stats;
    EXPECT_EQ(cbs_search(c.tasks, c.map, &stats), std::nullopt) << c.name;
    EXPECT_EQ(stats.nodes_examined, EXPANSION_LIMIT) << c.name;
    EXPECT_EQ(stats.planner.calls, c.calls) << c.name;
    EXPECT_EQ(stats.answers_layered, c.layered) << c.name;
  }
}

TEST(CbsSearch, ADeadlineThatHasPassedStopsThePlannerCall) {
  // The root call searches, and a search looks at the clock before its first expansion.
  const CellMap map = map_of({"..........", "..........", "..........", "..........", ".........."});
  const TaskList tasks = {push({0, 0}, {1, 1}, {3, 8})};
  CoordinatorOptions options;
  options.deadline = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  CoordinatorStats stats;
  EXPECT_EQ(cbs_search(tasks, map, options, &stats), std::nullopt);
  EXPECT_EQ(stats.end, CbsEnd::TimeLimit);
  EXPECT_EQ(stats.planner.stopped, 1u);
  EXPECT_EQ(stats.nodes_examined, 0u);

  // A deadline far ahead changes nothing.
  options.deadline = std::chrono::steady_clock::now() + std::chrono::hours(1);
  CoordinatorStats unhurried;
  const auto paths = cbs_search(tasks, map, options, &unhurried);
  ASSERT_TRUE(paths);
  expect_joint_plan(tasks, *paths);
  EXPECT_EQ(*paths, *cbs_search(tasks, map));
  EXPECT_EQ(unhurried.planner.stopped, 0u);
}

TEST(CbsSearch, ProgressReportsTheFirstExaminedNodeAndItsCost) {
  const CellMap map = map_of({".....", ".....", ".....", "....."});
  const TaskList tasks = {push({2, 3}, {1, 3}, {0, 3}), push({1, 0}, {1, 1}, {1, 4})};
  std::vector<CoordinatorProgress> reports;
  CoordinatorOptions options;
  options.node_budget = 50;
  options.progress = [&reports](const CoordinatorProgress& now) { reports.push_back(now); };
  options.progress_every = std::chrono::steady_clock::duration::zero();
  SearchTrace trace;
  EXPECT_EQ(cbs_search(tasks, map, options, nullptr, &trace), std::nullopt);
  // With no interval every examined node is reported, with its cost.
  ASSERT_EQ(reports.size(), trace.examined.size());
  for (size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].nodes_examined, i + 1);
    EXPECT_EQ(reports[i].lowest_cost, trace.examined[i].cost);
  }
}

TEST(CbsSearch, PackagesThatBlockEachOtherEndTheSearchAfterTheRoot) {
  // Either package alone slides over a gap in the wall, where its robot,
  // coming round through the other gap, pushes it up; side by side against
  // the wall neither can ever be pushed.
  const CellMap map = map_of({".......", ".......", ".......", "#.###.#", "......."});
  const TaskList tasks = {push({0, 0}, {2, 2}, {0, 2}), push({0, 6}, {2, 3}, {0, 3})};
  CoordinatorStats stats;
  EXPECT_EQ(cbs_search(tasks, map, &stats), std::nullopt);
  EXPECT_EQ(stats.end, CbsEnd::PackagesFrozen);
  EXPECT_EQ(stats.unplanned_robot, 0);
  EXPECT_EQ(stats.nodes_examined, 0u);
  EXPECT_EQ(stats.planner.calls, 2u);
  EXPECT_TRUE(stats.lone_path_lengths);
}

}  // namespace
