// The remembered answers: equal paths share one block, and an arrival is
// shown by a superset's answer or by a remembered path that arrives then and
// obeys the set, whichever set it was planned under.
#include <gtest/gtest.h>

#include <initializer_list>

#include "coordinator/cbs_node.h"
#include "coordinator/plan_memo.h"

namespace {

Shared<ConstraintSet> set_of(std::initializer_list<Constraint> constraints) {
  ConstraintSet set;
  for (const Constraint& constraint : constraints) set = with_constraint(set, constraint);
  return Shared<ConstraintSet>(set);
}

// A push along row 0: the robot from (0, 0) behind its package on (0, 1), to the goal (0, 3).
Path along_the_row() { return {{{0, 0}, {0, 1}}, {{0, 1}, {0, 2}}, {{0, 2}, {0, 3}}}; }

TEST(PlanMemo, EqualPathsShareTheFirstBlock) {
  PlanMemo memo;
  const Shared<Path> first(along_the_row());
  const Shared<Path> again(along_the_row());
  EXPECT_EQ(remember_path(memo, 0, first), first);
  EXPECT_EQ(remember_path(memo, 0, again), first);
  // Another robot keeps its own paths.
  EXPECT_EQ(remember_path(memo, 1, again), again);
  const Shared<Path> other(Path{{{1, 0}, {0, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 2}}, {{0, 2}, {0, 3}}});
  EXPECT_EQ(remember_path(memo, 0, other), other);
}

TEST(PlanMemo, ArrivalIsShownBySupersetsAndObeyingPaths) {
  PlanMemo memo;
  const Shared<ConstraintSet> planned_under = set_of({vertex_constraint(1, {1, 0})});
  remember_answer(memo, 0, planned_under, {.path = Shared<Path>(along_the_row()), .arrival = {}}, 2);
  const Shared<ConstraintSet> superset = set_of({vertex_constraint(5, {3, 3}), vertex_constraint(4, {3, 3})});
  remember_answer(memo, 0, superset, {.path = {}, .arrival = 3}, 3);
  struct Case {
    const char* name;
    AgentId robot;
    Shared<ConstraintSet> set;
    int32_t arrival;
    bool shown;
  };
  const Case cases[] = {
      {"a path that obeys an unrelated set", 0, set_of({vertex_constraint(2, {1, 3})}), 2, true},
      {"a path whose package is forbidden its cell", 0, set_of({vertex_constraint(2, {0, 3})}), 2, false},
      {"a path whose robot is forbidden its move", 0, set_of({edge_constraint(1, {0, 0}, {0, 1})}), 2, false},
      {"no path at another arrival", 0, set_of({vertex_constraint(2, {1, 3})}), 4, false},
      {"a subset of a superset's set", 0, set_of({vertex_constraint(4, {3, 3})}), 3, true},
      {"not a subset", 0, set_of({vertex_constraint(4, {3, 2})}), 3, false},
      {"another robot", 1, set_of({vertex_constraint(2, {1, 3})}), 2, false},
  };
  for (const Case& c : cases) EXPECT_EQ(arrival_shown(memo, c.robot, *c.set, c.arrival), c.shown) << c.name;
}

}  // namespace
