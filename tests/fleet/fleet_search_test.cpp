// The fleet solver: every plan it gives passes the independent checker, the
// same seed gives the same plan, an impossibility it claims is never
// contradicted by the exact planner or the exhaustive search, maps of any
// size and cells anywhere in the 32-bit range are planned, and a passed
// deadline stops it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "checker/plan_check.h"
#include "checker/problem.h"
#include "coordinator/coordinator.h"
#include "fleet/fleet.h"
#include "fleet_checks.h"
#include "joint_plan.h"
#include "support/process_runner.h"
#include "support/random_problems.h"

namespace fs = std::filesystem;

namespace {

// The exhaustive search's table holds a byte per packed joint state.
constexpr uint64_t MOST_JOINT_STATES = uint64_t{1} << 22;

TEST(FleetSearch, EveryPlanIsValidRepeatsForItsSeedAndImpossibilityHolds) {
  int plans = 0, impossible = 0;
  for (uint64_t seed = 1; seed <= 600; ++seed) {
    const std::string text = seed % 2 ? random_problem(seed) : dense_problem(seed);
    const Problem problem = load(text);
    FleetOptions options;
    options.seed = seed;
    options.attempts = 200;
    const FleetAnswer first = fleet_search(problem.tasks, problem.map, options);
    const FleetAnswer second = fleet_search(problem.tasks, problem.map, options);
    ASSERT_EQ(first.outcome, second.outcome) << text;
    ASSERT_EQ(first.paths, second.paths) << text;
    if (first.outcome == FleetOutcome::Plan) {
      ++plans;
      if (starts_on_free_cells(problem)) {
        EXPECT_EQ(violation(problem, *first.paths), "") << text;
      }
      continue;
    }
    EXPECT_FALSE(first.paths) << text;
    EXPECT_FALSE(first.reason.empty()) << text;
    if (first.outcome == FleetOutcome::Impossible) {
      ++impossible;
      // A robot named, or no joint moves of the whole fleet can do the tasks.
      EXPECT_TRUE(first.reason.starts_with("impossible, robot") ||
                  first.reason == "impossible: no joint moves of the robots bring every package onto its goal")
          << first.reason;
      // The conflict-based search takes only bodies on free cells, as the
      // library passes them on; the others are left to the exhaustive search where it is cheap.
      if (starts_on_free_cells(problem)) {
        EXPECT_FALSE(cbs_search(problem.tasks, problem.map)) << text << "\n" << first.reason;
      } else if (joint_states(problem.map, problem.tasks) <= MOST_JOINT_STATES) {
        EXPECT_FALSE(joint_plan_exists(problem.map, problem.tasks)) << text << "\n" << first.reason;
      }
    }
  }
  // Both outcomes must come up often, or the property says little.
  EXPECT_GT(plans, 100);
  EXPECT_GT(impossible, 100);
}

struct NoPlanCase {
  const char* name;
  std::string problem;
  std::string reason;
};

TEST(FleetSearch, NamesTheRobotAndTheReasonWhenNoPlanCanExist) {
  const NoPlanCase cases[] = {
      {"package in a corner", R"({"grid":[[".",".","."],[".",".","."]],"tasks":[
          {"robot":[1,1],"package":[0,0],"goal":[1,2]}]})",
       "impossible, robot 0: its package can never reach its goal"},
      {"package against a wall, goal off it", R"({"grid":[[".",".","."],[".",".","."],[".",".","."]],"tasks":[
          {"robot":[2,2],"package":[2,1],"goal":[1,1]},{"robot":[0,0],"package":[0,1],"goal":[1,1]}]})",
       "impossible, robot 0: its package can never reach its goal"},
      {"goal blocked", R"({"grid":[[".",".","#"]],"tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,2]}]})",
       "impossible, robot 0: its goal (0, 2) is blocked or off the map"},
      {"two robots on one cell", R"({"grid":[[".","."]],"tasks":[{"robot":[0,0],"goal":[0,0]},
          {"robot":[0,0],"goal":[0,1]}]})",
       "impossible, robots 0 and 1 start on the same cell (0, 0)"},
      {"two packages side by side under a wall", R"({"grid":[[".","#","#","."],[".",".",".","."],[".",".",".","."]],
          "tasks":[{"robot":[2,0],"package":[1,1],"goal":[1,0]},{"robot":[2,3],"package":[1,2],"goal":[1,3]}]})",
       "impossible, robot 0: its package can never move, boxed in by walls and packages that block each other for "
       "good"},
      // Turning all four at one step would have each package enter the cell
      // its neighbour's robot steps onto to push it.
      {"a square of four packages in the open",
       R"({"grid":[[".",".",".","."],[".",".",".","."],[".",".",".","."],[".",".",".","."]],"tasks":[
          {"robot":[1,0],"package":[1,1],"goal":[1,2]},{"robot":[0,2],"package":[1,2],"goal":[2,2]},
          {"robot":[2,3],"package":[2,2],"goal":[2,1]},{"robot":[3,1],"package":[2,1],"goal":[1,1]}]})",
       "impossible, robot 0: its package can never move, boxed in by walls and packages that block each other for "
       "good"},
      {"robot on another's package", R"({"grid":[[".",".","."]],"tasks":[{"robot":[0,0],"package":[0,1],
          "goal":[0,2]},{"robot":[0,1],"goal":[0,1]}]})",
       "impossible, robots 0 and 1 start on the same cell (0, 1)"},
  };
  for (const auto& c : cases) {
    const Problem problem = load(c.problem);
    const FleetAnswer answer = fleet_search(problem.tasks, problem.map, {});
    EXPECT_EQ(answer.outcome, FleetOutcome::Impossible) << c.name;
    EXPECT_EQ(answer.reason, c.reason) << c.name;
    EXPECT_EQ(fleet_proof_of_no_plan(problem.tasks, problem.map), c.reason) << c.name;
  }
}

TEST(FleetSearch, PackagesThatTouchButCanMoveAreNoProof) {
  const char* const cases[] = {
      // Side by side in the open: either can be pushed up or down.
      R"({"grid":[[".",".",".","."],[".",".",".","."],[".",".",".","."]],"tasks":[
          {"robot":[2,0],"package":[1,1],"goal":[1,0]},{"robot":[2,3],"package":[1,2],"goal":[1,3]}]})",
      // A wall over one of them only: the other can be pushed down first, then the first along the row.
      R"({"grid":[[".",".","#","."],[".",".",".","."],[".",".",".","."]],"tasks":[
          {"robot":[0,0],"package":[1,1],"goal":[2,1]},{"robot":[2,3],"package":[1,2],"goal":[1,3]}]})",
  };
  for (const char* text : cases) {
    const Problem problem = load(text);
    EXPECT_EQ(fleet_proof_of_no_plan(problem.tasks, problem.map), std::nullopt) << text;
  }
}

struct FaultCase {
  const char* name;
  const char* problem;
};

// Problems on which the fleet once gave a plan the checker rejects: whatever
// it answers now passes the checker, and "impossible" only comes where the
// exhaustive search finds no plan.
TEST(FleetSearch, ProblemsThatOnceGotBrokenPlansGetValidAnswers) {
  const FaultCase cases[] = {
      // Robot 1 steps onto robot 0's start as robot 0 steps onto its: robot
      // 1's path ends there, so its last step is held as parked, which the
      // swap test of the reservations did not look at.
      {"two tasks share a goal that robot 1 starts on",
       R"({"grid":[[".","#",".",".","."],[".",".",".",".","."]],"tasks":[
          {"robot":[1,0],"package":[1,2],"goal":[1,1]},{"robot":[1,1],"goal":[1,1]}]})"},
      {"a robot between a pusher and its package in a corridor",
       R"({"grid":[["."],["."],["."],["."],["."],["."],["."]],"tasks":[
          {"robot":[5,0],"package":[2,0],"goal":[1,0]},{"robot":[4,0],"goal":[6,0]}]})"},
      {"a robot in a pusher's way in a pocket",
       R"({"grid":[["#",".","."],[".",".","."]],"tasks":[
          {"robot":[0,2],"package":[1,1],"goal":[1,0]},{"robot":[1,2],"goal":[0,1]}]})"},
      {"a robot that must leave a pusher's goal past it",
       R"({"grid":[["#",".",".",".",".","."],[".",".","#",".","#","#"],[".",".",".",".",".","."]],"tasks":[
          {"robot":[1,0],"goal":[0,2]},{"robot":[0,1],"package":[2,1],"goal":[2,5]}]})"},
  };
  for (const FaultCase& c : cases) {
    const Problem problem = load(c.problem);
    FleetOptions options;
    options.attempts = 50;
    const FleetAnswer answer = fleet_search(problem.tasks, problem.map, options);
    const bool exists = joint_plan_exists(problem.map, problem.tasks);
    if (answer.paths) {
      EXPECT_EQ(violation(problem, *answer.paths), "") << c.name;
      EXPECT_TRUE(exists) << c.name;
    }
    if (answer.outcome == FleetOutcome::Impossible) {
      EXPECT_FALSE(exists) << c.name << ": " << answer.reason;
    }
  }
}

struct MapSizeCase {
  int32_t height;
  int32_t width;
};

// The states of the timed searches once packed their cells in 22 bits each,
// and a map of 2^22 cells or more got "impossible" for every robot.
TEST(FleetSearch, PlansMapsOfAnySize) {
  const MapSizeCase cases[] = {{1, (1 << 22) - 1}, {1, 1 << 22}, {2048, 2048}, {3, (1 << 22) / 3 + 7}};
  for (const MapSizeCase& c : cases) {
    Problem problem;
    problem.map = CellMap{c.height, c.width, std::vector<uint8_t>(static_cast<size_t>(c.height) * c.width, 1)};
    // Pushed along the last row towards its far end; a robot without a package stands in the first row.
    const int32_t row = c.height - 1, far = c.width - 1;
    problem.tasks = {Task{{row, far - 6}, Cell{row, far - 5}, {row, far - 2}}, Task{{0, 3}, std::nullopt, {0, 3}}};
    const FleetAnswer answer = fleet_search(problem.tasks, problem.map, {});
    ASSERT_EQ(answer.outcome, FleetOutcome::Plan) << c.height << " x " << c.width << ": " << answer.reason;
    EXPECT_EQ(violation(problem, *answer.paths), "") << c.height << " x " << c.width;
  }
}

struct FarCellCase {
  Cell robot;
  uint64_t lower_bound;  // the start step, one push and the walk to the cell behind the package: 1 + the distance
};

// A robot at the edge of the 32-bit range, off the map: its distance to its
// package, and its neighbours' coordinates, overflow 32 bits. It can never
// move, so its package never reaches its goal.
TEST(FleetSearch, CellsAtTheEdgesOfTheRangeOverflowNothing) {
  const FarCellCase cases[] = {
      {{INT32_MAX, INT32_MAX}, 4294967294},
      {{INT32_MIN, INT32_MIN}, 4294967298},
      {{INT32_MAX, 1}, 2147483648},
      {{1, INT32_MIN}, 2147483651},
  };
  for (const FarCellCase& c : cases) {
    Problem problem;
    problem.map = CellMap{1, 3, {1, 1, 1}};
    problem.tasks = {Task{c.robot, Cell{0, 1}, {0, 0}}};
    const FleetAnswer answer = fleet_search(problem.tasks, problem.map, {});
    EXPECT_EQ(answer.outcome, FleetOutcome::Impossible) << c.robot.row << ", " << c.robot.column;
    EXPECT_EQ(answer.reason, "impossible, robot 0: its package can never reach its goal");
    EXPECT_EQ(fleet_lower_bound(problem.tasks, problem.map), c.lower_bound) << c.robot.row << ", " << c.robot.column;
  }
}

// A robot may start on a cell it can never enter again (blocked or off the
// map) right behind its package and push it at its first step, a push the
// push distances leave out. The library refuses such starts; the fleet still never calls them impossible.
TEST(FleetSearch, APushFromABlockedOrOffMapStartIsNoProof) {
  const char* const cases[] = {
      R"({"grid":[["#",".","."]],"tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,2]}]})",
      R"({"grid":[[".","."]],"tasks":[{"robot":[0,-1],"package":[0,0],"goal":[0,1]}]})",
      R"({"grid":[["."],["."],["."]],"tasks":[{"robot":[-1,0],"package":[0,0],"goal":[2,0]}]})",
  };
  for (const char* text : cases) {
    const Problem problem = load(text);
    EXPECT_EQ(fleet_proof_of_no_plan(problem.tasks, problem.map), std::nullopt) << text;
    const FleetAnswer answer = fleet_search(problem.tasks, problem.map, {});
    EXPECT_EQ(answer.outcome, FleetOutcome::Plan) << text << ": " << answer.reason;
  }
}

TEST(FleetSearch, APassedDeadlineEndsTheRunWithoutAPlan) {
  const fs::path instance =
      fs::path(PUSHPLAN_SHARED_DIR) / "bench/suites/fleet/warehouse-10-20-10-2-1_r400_p80_s812.json";
  const Problem problem = load(read_file(instance.string()));
  FleetOptions options;
  options.deadline = std::chrono::steady_clock::now();
  const FleetAnswer answer = fleet_search(problem.tasks, problem.map, options);
  EXPECT_EQ(answer.outcome, FleetOutcome::TimeLimit);
  EXPECT_FALSE(answer.paths);
  EXPECT_TRUE(answer.reason.starts_with("the time limit was reached")) << answer.reason;
}

struct KnotCase {
  const char* why;
  const char* instance;
  std::vector<size_t> robots;
  uint64_t attempts;  // enough for the step that unties it, and no more
};

TEST(FleetSearch, KnotsOfRobotsFromTheSuitesArePlannedWithinTheirAttempts) {
  const KnotCase cases[] = {
      // Robot 2 must first push its package up the two-wide corridor that
      // robot 1 needs, and robot 0's goal lies on the only passage robot 1
      // leaves by once its package is home. A pusher that parks where it
      // finished shuts robot 0 out; so does robot 0 arriving first.
      {"a pusher done in the passage to another's goal parks elsewhere",
       "medium/maze-32-32-2_r15_p80_s419.json",
       {2, 8, 10},
       20},
      // Four robots in one room of a maze, with goals in its passages: neither
      // the first order nor the repair of its paths plans them, but the repair
      // of the fourth order's paths does.
      {"a knot of four comes apart in the repair of a later order",
       "medium/maze-32-32-2_r20_p100_s420.json",
       {12, 13, 15, 18},
       4},
  };
  for (const KnotCase& c : cases) {
    const Problem problem = suite_robots(c.instance, c.robots);
    FleetOptions options;
    options.attempts = c.attempts;
    const FleetAnswer answer = fleet_search(problem.tasks, problem.map, options);
    ASSERT_EQ(answer.outcome, FleetOutcome::Plan) << c.why << ": " << answer.reason;
    EXPECT_EQ(violation(problem, *answer.paths), "") << c.why;
  }
}

TEST(FleetSearch, LowerBoundIsEachRobotsOwnShortestPlan) {
  // Robot 0 walks one cell, then pushes twice; robot 1 has no package and counts its start step only.
  const Problem problem = load(R"({"grid":[[".",".",".","."],[".",".",".","."]],"tasks":[
      {"robot":[1,0],"package":[0,1],"goal":[0,3]},{"robot":[1,3],"goal":[1,3]}]})");
  EXPECT_EQ(fleet_lower_bound(problem.tasks, problem.map), 4u + 1u);
}

}  // namespace
