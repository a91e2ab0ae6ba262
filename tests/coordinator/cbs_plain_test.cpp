// The high-level search against a plain one that plans every child afresh
// with plan_robot, remembers nothing and infers nothing: on crowded random
// problems both examine the same nodes in the same order, make the same
// children and return the same paths, while the search itself answers many
// planner questions from the answers under other constraint sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "coordinator/coordinator.h"
#include "coordinator/frozen_packages.h"
#include "model/random.h"
#include "support/grid_rows.h"

namespace {

struct PlainNode {
  std::vector<Path> paths;
  std::vector<std::vector<Constraint>> sets;
  int32_t cost = 0;
  int32_t id = 0;
};

int32_t cost_of(const std::vector<Path>& paths) {
  uint32_t sum = 0;
  for (const Path& path : paths) sum += static_cast<uint32_t>(path.size());
  return static_cast<int32_t>(sum);
}

Constraint constraint_for(const Conflict& conflict, bool first) {
  if (conflict.kind == ConflictKind::Vertex) return vertex_constraint(conflict.time, conflict.cell);
  const Move& move = first ? conflict.move1 : conflict.move2;
  return edge_constraint(conflict.time, move.from, move.to);
}

// The search as its rules read: the root, then cheapest first and in creation
// order, two children per conflict, a child for each robot that still has a
// path, and an end when the budget is spent.
std::optional<std::vector<Path>> plain_search(const TaskList& tasks, const CellMap& map, uint32_t budget,
                                              SearchTrace& trace) {
  Planner planner;
  PlannerStats stats;
  PlainNode root;
  for (const Task& task : tasks) {
    std::optional<Path> path = plan_robot(planner, map, task, {}, stats);
    if (!path) return std::nullopt;
    root.paths.push_back(std::move(*path));
    root.sets.emplace_back();
  }
  if (frozen_off_goal(tasks, map)) return std::nullopt;
  root.cost = cost_of(root.paths);
  std::vector<PlainNode> open{root};
  int32_t last_id = 0;
  ConflictScratch scratch;
  while (!open.empty()) {
    const auto first = std::min_element(open.begin(), open.end(), [](const PlainNode& a, const PlainNode& b) {
      return a.cost < b.cost || (a.cost == b.cost && a.id < b.id);
    });
    PlainNode node = std::move(*first);
    open.erase(first);
    if (budget == 0) return std::nullopt;
    --budget;
    std::vector<const Path*> views;
    for (const Path& path : node.paths) views.push_back(&path);
    const std::optional<Conflict> conflict = find_first_conflict(views, map, scratch);
    trace.examined.push_back({node.id, node.cost, conflict});
    if (!conflict) return node.paths;
    for (const bool first_robot : {true, false}) {
      const AgentId robot = first_robot ? conflict->agent1 : conflict->agent2;
      const Constraint constraint = constraint_for(*conflict, first_robot);
      PlainNode child = node;
      std::vector<Constraint>& set = child.sets[static_cast<size_t>(robot)];
      if (std::find(set.begin(), set.end(), constraint) == set.end()) set.push_back(constraint);
      std::optional<Path> path = plan_robot(planner, map, tasks[static_cast<size_t>(robot)], set, stats);
      std::optional<int32_t> id;
      if (path) {
        child.paths[static_cast<size_t>(robot)] = std::move(*path);
        child.cost = cost_of(child.paths);
        child.id = ++last_id;
        id = child.id;
        open.push_back(std::move(child));
      }
      trace.children.push_back({node.id, robot, constraint, id});
    }
  }
  return std::nullopt;
}

// Up to five robots, most with a package, on a small map with a few walls, so
// that robots meet often and the constraint sets grow along many branches.
struct Crowd {
  CellMap map;
  TaskList tasks;
};

Crowd random_crowd(SplitMix64& random) {
  const int height = 3 + static_cast<int>(random.below(5));
  const int width = 3 + static_cast<int>(random.below(5));
  Crowd crowd{map_of(random_rows(random, height, width, 12)), {}};
  std::vector<Cell> free;
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      if (is_free(crowd.map, {r, c})) free.push_back({r, c});
  for (size_t i = free.size(); i > 1; --i) std::swap(free[i - 1], free[random.below(i)]);
  const size_t robots = 2 + random.below(4);
  size_t next = 0;
  for (size_t robot = 0; robot < robots && next + 2 < free.size(); ++robot) {
    Task task{free[next++], std::nullopt, {}};
    if (random.below(100) < 85) task.package = free[next++];
    task.goal = free[random.below(free.size())];
    if (!task.package) task.goal = task.start;
    crowd.tasks.push_back(task);
  }
  return crowd;
}

TEST(CbsPlain, TheSearchExaminesAndReturnsWhatThePlainSearchDoes) {
  SplitMix64 random{2027};
  uint64_t inferred = 0;
  uint64_t raised = 0;
  uint64_t layered = 0;
  int long_searches = 0;
  for (int trial = 0; trial < 2000 && !testing::Test::HasFailure(); ++trial) {
    const Crowd crowd = random_crowd(random);
    const uint32_t budget = 300;
    SearchTrace expected_trace;
    const auto expected = plain_search(crowd.tasks, crowd.map, budget, expected_trace);
    SearchTrace trace;
    CoordinatorStats stats;
    CoordinatorOptions options;
    options.node_budget = budget;
    // Layers built only at a set's own arrival, or up to four steps after it.
    if (trial % 3 == 1) options.layer_slack = 0;
    if (trial % 3 == 2) options.layer_slack = 4;
    // A few layers only, then none built.
    if (trial % 5 == 4) options.layer_bytes = 20000;
    const auto found = cbs_search(crowd.tasks, crowd.map, options, &stats, &trace);
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_EQ(found, expected);
    ASSERT_EQ(trace.examined.size(), expected_trace.examined.size());
    for (size_t i = 0; i < trace.examined.size(); ++i) {
      ASSERT_EQ(trace.examined[i].id, expected_trace.examined[i].id) << "examined node " << i;
      ASSERT_EQ(trace.examined[i].cost, expected_trace.examined[i].cost) << "examined node " << i;
      ASSERT_EQ(trace.examined[i].conflict, expected_trace.examined[i].conflict) << "examined node " << i;
    }
    ASSERT_EQ(trace.children.size(), expected_trace.children.size());
    for (size_t i = 0; i < trace.children.size(); ++i) {
      ASSERT_EQ(trace.children[i].robot, expected_trace.children[i].robot) << "child " << i;
      ASSERT_EQ(trace.children[i].constraint, expected_trace.children[i].constraint) << "child " << i;
      ASSERT_EQ(trace.children[i].id, expected_trace.children[i].id) << "child " << i;
    }
    inferred += stats.answers_inferred;
    raised += stats.floors_raised;
    layered += stats.answers_layered;
    if (trace.examined.size() > 50) ++long_searches;
  }
  // The searches run long enough to branch on the same conflicts in several
  // orders, which is where answers under other sets help.
  EXPECT_GT(long_searches, 30);
  EXPECT_GT(inferred, 1500u);
  EXPECT_GT(raised, 400u);
  EXPECT_GT(layered, 3000u);
}

}  // namespace
