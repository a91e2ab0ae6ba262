// The node's parts: shared blocks hand their value out by move only to their
// last holder, constraint sets do not depend on the order they were built in,
// which sets hold which, which paths break which constraints, and the
// open-list order is cost first, then id.
#include <gtest/gtest.h>

#include "coordinator/cbs_node.h"

namespace {

// Checks the value types a search node is built from, with hand-made paths and constraints and no
// planner run. Each step of a path pairs a robot cell with a package cell, and one_step_path gives
// both the same cell. The containment and path tests build their sets through set_of, while the
// order test adds constraints directly in several orders.
Path one_step_path(Cell cell) { return {{cell, cell}}; }

TEST(SharedBlock, MovesOutOnlyFromTheLastHolder) {
  Shared<Path> alone(Path(100, Step{{1, 2}, {1, 2}}));
  // Moving a vector hands over its buffer, so finding this address again in the taken path proves
  // that no step was copied.
  const Step* storage = alone->data();
  const Path taken = take_value(std::move(alone));
  EXPECT_EQ(taken.data(), storage);
  EXPECT_EQ(alone.block, nullptr);

  Shared<Path> first(one_step_path({3, 4}));
  // Copying the handle shares the block and raises its count to 2. Taking the value through first
  // must then copy, since second still reads it, and must also give up first's hold, leaving 1.
  const Shared<Path> second = first;
  EXPECT_EQ(first.block->holders, 2u);
  const Path copied = take_value(std::move(first));
  EXPECT_EQ(copied, one_step_path({3, 4}));
  EXPECT_EQ(*second, one_step_path({3, 4}));
  EXPECT_EQ(second.block->holders, 1u);
}

TEST(TakePaths, KeepsRobotOrderAndLeavesSharedBlocksIntact) {
  CbsNode node;
  node.paths.emplace_back(one_step_path({0, 0}));
  node.paths.emplace_back(Path{{{1, 1}, {1, 2}}, {{1, 2}, {1, 3}}});
  // With this extra holder, path 1 has to be copied out while path 0 has only the node as holder,
  // so one call meets both cases.
  const Shared<Path> still_held = node.paths[1];
  node.constraints.assign(2, Shared<ConstraintSet>(ConstraintSet{}));

  const std::vector<Path> paths = take_paths(std::move(node));
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], one_step_path({0, 0}));
  EXPECT_EQ(paths[1], *still_held);
  EXPECT_EQ(still_held.block->holders, 1u);
}

TEST(ConstraintSet, IsTheSameWhateverTheOrderOfAdding) {
  const Constraint a = vertex_constraint(3, {1, 1});
  const Constraint b = edge_constraint(3, {1, 1}, {1, 2});
  const Constraint c = vertex_constraint(1, {5, -4});
  // The same edge as b at the same time, but in the opposite direction; a set must keep the two
  // apart.
  const Constraint d = edge_constraint(3, {1, 2}, {1, 1});

  auto build = [](std::initializer_list<Constraint> order) {
    ConstraintSet set;
    for (const Constraint& constraint : order) set = with_constraint(set, constraint);
    return set;
  };
  const ConstraintSet forward = build({a, b, c, d});
  const ConstraintSet backward = build({d, c, b, a});
  const ConstraintSet mixed = build({b, d, a, c});
  EXPECT_TRUE(same_set(forward, backward));
  EXPECT_TRUE(same_set(forward, mixed));
  // The stored items must match too, not just the verdict of same_set.
  EXPECT_EQ(forward.items, backward.items);

  for (const Constraint& constraint : {a, b, c, d}) EXPECT_TRUE(holds_constraint(forward, constraint));
  // This and the next probe differ from a held constraint only in time: 2 instead of 3, then 4
  // instead of 3.
  EXPECT_FALSE(holds_constraint(forward, vertex_constraint(2, {1, 1})));
  EXPECT_FALSE(holds_constraint(forward, edge_constraint(4, {1, 1}, {1, 2})));
  EXPECT_FALSE(same_set(forward, build({a, b, c})));
  // Equal sizes and a shared member are not enough: b and d differ only in direction.
  EXPECT_FALSE(same_set(build({a, b}), build({a, d})));
}

// Skips a constraint the set already holds, so with_constraint is never given a duplicate here.
ConstraintSet set_of(std::initializer_list<Constraint> constraints) {
  ConstraintSet set;
  for (const Constraint& constraint : constraints)
    if (!holds_constraint(set, constraint)) set = with_constraint(set, constraint);
  return set;
}

TEST(ConstraintSet, HoldsItsSubsetsOnly) {
  const Constraint a = vertex_constraint(3, {1, 1});
  const Constraint b = edge_constraint(2, {0, 0}, {0, 1});
  const Constraint c = vertex_constraint(3, {1, 2});
  EXPECT_TRUE(contains_set(set_of({a, b, c}), set_of({c, a})));
  EXPECT_TRUE(contains_set(set_of({a}), set_of({})));
  EXPECT_TRUE(contains_set(set_of({b, a}), set_of({a, b})));
  // Same size, but c is missing from the larger-or-equal side, so comparing sizes alone would not
  // do.
  EXPECT_FALSE(contains_set(set_of({a, b}), set_of({a, c})));
  EXPECT_FALSE(contains_set(set_of({a}), set_of({a, b})));
}

// A robot walks right along row 0 and pushes its package from (0, 1) to
// (0, 3); the path ends when the package reaches its goal.
TEST(PathObeys, ReadsConstraintsAsThePlannerDoes) {
  // Steps count from 0, and an edge constraint at time t concerns the move from step t-1 to t. The
  // robot goes from (0, 1) to (0, 2) at time 2, its package at time 1. The last step is 2, so a
  // vertex constraint at time 3 is obeyed even on the robot's final cell (0, 2).
  const Path path{{{0, 0}, {0, 1}}, {{0, 1}, {0, 2}}, {{0, 2}, {0, 3}}};
  struct Case {
    const char* name;
    Constraint constraint;
    bool obeyed;
  };
  const Case cases[] = {
      {"robot's cell", vertex_constraint(1, {0, 1}), false},
      {"package's cell", vertex_constraint(2, {0, 3}), false},
      {"a cell neither stands on", vertex_constraint(1, {0, 0}), true},
      {"robot's move", edge_constraint(2, {0, 1}, {0, 2}), false},
      {"package's move", edge_constraint(1, {0, 1}, {0, 2}), false},
      {"a move the other way", edge_constraint(1, {0, 2}, {0, 1}), true},
      {"an edge between cells that are not neighbours", edge_constraint(1, {0, 0}, {0, 2}), true},
      {"the start, which no move reaches", vertex_constraint(0, {0, 0}), true},
      {"after the package has arrived", vertex_constraint(3, {0, 2}), true},
  };
  // Each set holds one constraint, so the verdict can come from nothing else.
  for (const Case& c : cases) EXPECT_EQ(path_obeys(path, set_of({c.constraint})), c.obeyed) << c.name;
}

TEST(CbsNode, LeavesTheOpenListByCostThenId) {
  struct OrderCase {
    int32_t cost_a, id_a, cost_b, id_b;
    bool a_first;
  };
  // The first two rows give the cheaper node the higher id, so comparing ids first would fail
  // them; the next two tie on cost and leave the id to decide.
  const OrderCase cases[] = {
      {4, 9, 5, 1, true},  {5, 1, 4, 9, false}, {4, 2, 4, 3, true},
      {4, 3, 4, 2, false}, {-1, 7, 0, 1, true},  // costs compare as signed values
  };
  for (const auto& c : cases) {
    CbsNode a, b;
    a.cost = c.cost_a;
    a.id = c.id_a;
    b.cost = c.cost_b;
    b.id = c.id_b;
    EXPECT_EQ(comes_before(a, b), c.a_first) << c.cost_a << "/" << c.id_a << " vs " << c.cost_b << "/" << c.id_b;
  }
}

// Every step counts, the start included, wherever its cells lie: 1 + 7 + 1 = 9.
TEST(CbsNode, CostIsTheSumOfPathLengths) {
  std::vector<Shared<Path>> paths;
  EXPECT_EQ(total_cost(paths), 0);
  paths.emplace_back(one_step_path({0, 0}));
  paths.emplace_back(Path(7, Step{}));
  paths.emplace_back(one_step_path({-3, 9}));
  EXPECT_EQ(total_cost(paths), 9);
}

}  // namespace
