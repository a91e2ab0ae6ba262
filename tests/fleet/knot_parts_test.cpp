// Knots settled by order and split into parts: a few robots planned in one
// order after another among the others' paths find the order a lane needs;
// a knot of parts far apart comes apart part by part; on tiny fleets the
// knot search still finds a plan wherever the exhaustive joint search does;
// every plan passes the checker, and the same problem gives the same paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fleet/fleet_problem.h"
#include "fleet/knot_search.h"
#include "fleet/part_orders.h"
#include "fleet_checks.h"
#include "joint_plan.h"
#include "support/random_problems.h"

namespace {

// A lane down column 2 crossed by row 1. Robot 0 pushes its package from
// (1,1) onto (1,2), where the lane and the row meet; robot 1 pushes its
// package from (1,2) down the lane onto (4,2). Robot 0 first shuts the lane
// for good, so robot 1 must go first: a matter of order.
constexpr const char* LANE = R"({"grid":[["#","#",".","#","#"],[".",".",".",".","."],["#","#",".","#","#"],)"
                             R"(["#","#",".","#","#"],["#","#",".","#","#"],["#","#",".","#","#"]],)"
                             R"("tasks":[{"robot":[1,0],"package":[1,1],"goal":[1,2]},)"
                             R"({"robot":[0,2],"package":[1,2],"goal":[4,2]}]})";

// Two lanes side by side, walled apart: two knots of the same kind at once.
constexpr const char* TWO_LANES =
    R"({"grid":[["#","#",".","#","#","#","#","#",".","#","#"],)"
    R"([".",".",".",".",".","#",".",".",".",".","."],)"
    R"(["#","#",".","#","#","#","#","#",".","#","#"],["#","#",".","#","#","#","#","#",".","#","#"],)"
    R"(["#","#",".","#","#","#","#","#",".","#","#"],["#","#",".","#","#","#","#","#",".","#","#"]],)"
    R"("tasks":[{"robot":[1,0],"package":[1,1],"goal":[1,2]},{"robot":[0,2],"package":[1,2],"goal":[4,2]},)"
    R"({"robot":[1,6],"package":[1,7],"goal":[1,8]},{"robot":[0,8],"package":[1,8],"goal":[4,8]}]})";

OrderResult orders_of(const FleetProblem& fleet, const std::vector<AgentId>& few, uint64_t orders) {
  Reservations around = empty_reservations(grid_size(fleet.grid));
  TimedScratch scratch;
  const std::vector<IndexPath> none(fleet.jobs.size());
  return plan_in_orders(fleet, goals_of(fleet), around, none, few,
                        OrderBudget{.orders = orders, .expansions = 1 << 12, .most_robots = 4}, scratch);
}

TEST(PlanInOrders, PutsTheRobotThatFoundNoPathFirstUntilTheOrderWorks) {
  const Problem problem = load(LANE);
  const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map);
  ASSERT_FALSE(fleet.impossible);
  // One order, the pushers by number: robot 0 shuts the lane.
  EXPECT_FALSE(orders_of(fleet, {0, 1}, 1).solved);
  const OrderResult found = orders_of(fleet, {0, 1}, 8);
  ASSERT_TRUE(found.solved);
  EXPECT_EQ(found.orders, 2u);
  EXPECT_EQ(found.robots, (std::vector<AgentId>{0, 1}));
  EXPECT_EQ(violation(problem, fleet, found.paths), "");
  EXPECT_EQ(orders_of(fleet, {0, 1}, 8).paths, found.paths);
}

TEST(PlanInOrders, TakesInTheOutsideRobotsInTheWayAndLeavesTheReservationsAsTheyWere) {
  const Problem problem = load(LANE);
  const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map);
  ASSERT_FALSE(fleet.impossible);
  // Robot 0 holds a path that shuts the lane; robot 1 alone cannot plan round it.
  const int32_t width = fleet.grid.width;
  std::vector<IndexPath> paths(2);
  paths[0] = {{1 * width + 0, 1 * width + 1}, {1 * width + 1, 1 * width + 2}};
  Reservations around = empty_reservations(grid_size(fleet.grid));
  reserve_path(around, 0, paths[0]);
  TimedScratch scratch;
  const OrderResult found = plan_in_orders(fleet, goals_of(fleet), around, paths, {1},
                                           OrderBudget{.orders = 8, .expansions = 1 << 12, .most_robots = 4}, scratch);
  ASSERT_TRUE(found.solved);
  EXPECT_EQ(found.robots, (std::vector<AgentId>{0, 1}));
  EXPECT_EQ(violation(problem, fleet, found.paths), "");
  EXPECT_EQ(occupant(around, 5, 1 * width + 2), 0);
  EXPECT_EQ(around.parked_by[static_cast<size_t>(1 * width + 2)], 0);
}

// The knots' paths as a first order leaves them: each robot alone on the map,
// so that the robots of one lane collide and those of the other lane do not meet them.
std::vector<IndexPath> lone_paths(const FleetProblem& fleet) {
  std::vector<IndexPath> paths;
  TimedScratch scratch;
  const Reservations none = empty_reservations(grid_size(fleet.grid));
  for (const RobotJob& job : fleet.jobs) {
    TimedResult found = timed_search(fleet.grid, job, none, SearchLimits{.expansions = 1 << 12}, scratch);
    EXPECT_EQ(found.end, SearchEnd::Found);
    paths.push_back(std::move(found.path));
  }
  return paths;
}

TEST(KnotParts, UntiesKnotsFarApartOneByOne) {
  const Problem problem = load(TWO_LANES);
  const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map);
  ASSERT_FALSE(fleet.impossible);
  std::vector<IndexPath> paths = lone_paths(fleet);
  ASSERT_NE(violation(problem, fleet, paths), "");
  JointScratch scratch = joint_scratch(fleet);
  const KnotBudget budget{.iterations = 1 << 12, .rounds = 4, .grow_by = 2, .expansions = 1 << 12};
  const KnotResult untied = untie_knot(fleet, goals_of(fleet), paths, {0, 1, 2, 3}, budget, scratch);
  ASSERT_TRUE(untied.solved);
  // Each part is the two robots of one lane.
  EXPECT_EQ(untied.members, 2u);
  EXPECT_EQ(violation(problem, fleet, paths), "");
}

// The problems of the joint search's own exhaustive test, planned as one knot
// of the whole fleet without paths: the orders come first, and where they
// find nothing the joint search must still find what the exhaustive search finds.
TEST(KnotParts, AWholeFleetKnotFindsAPlanWhereverTheExhaustiveSearchDoes) {
  int with_plan = 0;
  for (uint64_t seed = 1; seed <= 600; ++seed) {
    const std::string text = dense_problem(seed);
    const Problem problem = load(text);
    if (problem.tasks.size() > 3 || problem.map.height * problem.map.width > 20) continue;
    const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map);
    if (fleet.impossible || !joint_plan_exists(problem.map, problem.tasks)) continue;
    ++with_plan;
    std::vector<AgentId> knot;
    for (size_t robot = 0; robot < fleet.jobs.size(); ++robot) knot.push_back(static_cast<AgentId>(robot));
    std::vector<IndexPath> paths(fleet.jobs.size());
    JointScratch scratch = joint_scratch(fleet);
    const KnotBudget budget{.iterations = uint64_t{1} << 22, .rounds = 1, .expansions = 1 << 12};
    const KnotResult untied = untie_knot(fleet, goals_of(fleet), paths, knot, budget, scratch);
    ASSERT_TRUE(untied.solved) << text;
    EXPECT_EQ(violation(problem, fleet, paths), "") << text;
  }
  EXPECT_GT(with_plan, 40);
}

// Dense random fleets planned one robot after another: the robots that find
// no path, given paths that ignore the others, form a knot that may have
// parts. What comes apart passes the checker; what does not leaves every path
// as it was; the same knot gives the same paths.
TEST(KnotParts, KnotsOfDenseFleetsComeApartIntoCheckedPlansTheSameWayEveryTime) {
  int knots = 0, untied = 0;
  for (uint64_t seed = 1; seed <= 2000; ++seed) {
    const std::string text = dense_problem(seed);
    const Problem problem = load(text);
    if (!starts_on_free_cells(problem)) continue;
    const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map);
    if (fleet.impossible) continue;
    const std::vector<uint8_t> goals = goals_of(fleet);
    Reservations reservations = empty_reservations(grid_size(fleet.grid));
    const Reservations none = empty_reservations(grid_size(fleet.grid));
    TimedScratch timed;
    std::vector<IndexPath> paths(fleet.jobs.size());
    std::vector<AgentId> knot;
    bool alone_fails = false;
    for (size_t robot = 0; robot < fleet.jobs.size(); ++robot) {
      const SearchLimits limits{.expansions = 1 << 12, .keep_clear = &goals};
      TimedResult found = timed_search(fleet.grid, fleet.jobs[robot], reservations, limits, timed);
      if (found.end == SearchEnd::Found) {
        reserve_path(reservations, static_cast<AgentId>(robot), found.path);
        paths[robot] = std::move(found.path);
        continue;
      }
      knot.push_back(static_cast<AgentId>(robot));
      found = timed_search(fleet.grid, fleet.jobs[robot], none, SearchLimits{.expansions = 1 << 12}, timed);
      alone_fails = alone_fails || found.end != SearchEnd::Found;
      paths[robot] = std::move(found.path);
    }
    if (knot.empty() || alone_fails) continue;
    ++knots;
    const KnotBudget budget{.iterations = 1 << 12,
                            .rounds = 4,
                            .grow_by = 2,
                            .fixings_per_configuration = 64,
                            .timeless = true,
                            .expansions = 1 << 12};
    const std::vector<IndexPath> before = paths;
    JointScratch scratch = joint_scratch(fleet);
    const KnotResult result = untie_knot(fleet, goals, paths, knot, budget, scratch);
    std::vector<IndexPath> again = before;
    JointScratch other = joint_scratch(fleet);
    EXPECT_EQ(untie_knot(fleet, goals, again, knot, budget, other).solved, result.solved) << text;
    EXPECT_EQ(again, paths) << text;
    if (!result.solved) {
      EXPECT_EQ(paths, before) << text;
      continue;
    }
    ++untied;
    EXPECT_EQ(violation(problem, fleet, paths), "") << text;
  }
  EXPECT_GT(knots, 20);
  EXPECT_GT(untied, 5);
}

}  // namespace

namespace {

// The lane beside, walled apart, three robots of which one must leave its
// goal twice for the two pushers: a knot no order unties and the joint
// search does not either within a small budget.
constexpr const char* LANE_AND_TWICE =
    R"({"grid":[["#","#",".","#","#","#","#","#",".",".","."],)"
    R"([".",".",".",".",".","#","#","#",".",".","."],)"
    R"(["#","#",".","#","#","#","#","#",".",".","."],)"
    R"(["#","#",".","#","#","#","#","#",".","#","."],)"
    R"(["#","#",".","#","#","#","#","#",".",".","."],)"
    R"(["#","#",".","#","#","#","#","#","#","#","#"]],)"
    R"("tasks":[{"robot":[1,0],"package":[1,1],"goal":[1,2]},{"robot":[0,2],"package":[1,2],"goal":[4,2]},)"
    R"({"robot":[0,10],"goal":[0,9]},{"robot":[0,8],"package":[1,9],"goal":[0,10]},)"
    R"({"robot":[4,10],"package":[1,10],"goal":[2,10]}]})";

// With the progress kept, a part that holds out leaves the others untied:
// their new paths are kept, the robots of the part that held out keep
// theirs, and with those left aside every other path passes the checker.
TEST(KnotParts, APartThatHoldsOutLeavesTheOthersUntied) {
  const Problem problem = load(LANE_AND_TWICE);
  const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map);
  ASSERT_FALSE(fleet.impossible);
  std::vector<IndexPath> paths = lone_paths(fleet);
  const std::vector<IndexPath> before = paths;
  ASSERT_NE(violation(problem, fleet, paths), "");
  const KnotBudget small{.iterations = 1 << 6, .rounds = 1, .grow_by = 1, .expansions = 1 << 10};
  struct Case {
    bool keep_progress;
    size_t untied;  // parts whose new paths are kept
  };
  for (const Case c : {Case{false, 0}, Case{true, 1}}) {
    KnotBudget budget = small;
    budget.keep_progress = c.keep_progress;
    paths = before;
    JointScratch scratch = joint_scratch(fleet);
    const KnotResult result = untie_knot(fleet, goals_of(fleet), paths, {0, 1, 2, 3, 4}, budget, scratch);
    ASSERT_FALSE(result.solved) << c.keep_progress;
    EXPECT_EQ(result.parts, 2u) << c.keep_progress;
    if (!c.keep_progress) {
      EXPECT_EQ(paths, before);
      continue;
    }
    EXPECT_EQ(result.untied, c.untied);
    EXPECT_EQ(result.held_out, (std::vector<AgentId>{2, 3, 4}));
    for (const AgentId robot : result.held_out) EXPECT_EQ(paths[robot], before[robot]);
    Problem lane = problem;
    lane.tasks.resize(2);
    EXPECT_EQ(violation(lane, fleet, {paths[0], paths[1]}), "");
  }
  // The knot is tied only by budget: given one large enough it comes apart whole.
  paths = before;
  JointScratch scratch = joint_scratch(fleet);
  const KnotBudget ample{.iterations = uint64_t{1} << 22, .rounds = 1, .expansions = 1 << 12};
  ASSERT_TRUE(untie_knot(fleet, goals_of(fleet), paths, {0, 1, 2, 3, 4}, ample, scratch).solved);
  EXPECT_EQ(violation(problem, fleet, paths), "");
}

}  // namespace
