// The steps of a fleet run, each on problems that need exactly it: the
// prioritized attempt and its proof of no plan, the progress report, the
// small-fleet fallback, the repair, the knot search and its passes, the
// careful mode and the next order. A run given fewer orders than the steps
// after it would need plans only through the step under test; every plan
// passes the checker.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "coordinator/coordinator.h"
#include "fleet/fleet.h"
#include "fleet/fleet_state.h"
#include "fleet/fleet_steps.h"
#include "fleet/timed_search.h"
#include "fleet_checks.h"
#include "support/random_problems.h"

namespace {

const char* const CORRIDOR = R"({"grid":[[".",".",".",".",".","."],[".",".",".",".",".","."]],"tasks":[
    {"robot":[0,0],"package":[0,1],"goal":[0,4]},{"robot":[1,5],"package":[1,4],"goal":[1,1]},
    {"robot":[0,5],"goal":[0,5]}]})";

FleetAnswer plan_with_orders(const Problem& problem, uint64_t attempts) {
  FleetOptions options;
  options.attempts = attempts;
  return fleet_search(problem.tasks, problem.map, options);
}

struct AttemptCase {
  const char* name;
  const char* problem;
  StepEnd end;
  std::string impossible;
};

TEST(FleetSteps, TheAttemptPlansInOrderOrProvesARobotAloneHasNoPath) {
  const AttemptCase cases[] = {
      {"three robots in two rows", CORRIDOR, StepEnd::Planned, ""},
      // Pushes from the row's first cell would bring the package home, but the
      // robot can never get past it there: its search with nobody else
      // planned runs out of states, which the quick checks do not see.
      {"a robot on the wrong side of its package in a row", R"({"grid":[[".",".","."]],"tasks":[
          {"robot":[0,2],"package":[0,1],"goal":[0,2]}]})",
       StepEnd::Impossible, "impossible, robot 0: its package can never reach its goal"},
  };
  for (const AttemptCase& c : cases) {
    const Problem problem = load(c.problem);
    const FleetOptions options;
    FleetState state = start_fleet_state(problem.tasks, problem.map, options);
    ASSERT_FALSE(state.problem.impossible) << c.name;
    EXPECT_EQ(prioritized_attempt(state), c.end) << c.name;
    EXPECT_EQ(state.impossible.value_or(""), c.impossible) << c.name;
    if (c.end != StepEnd::Planned) continue;
    EXPECT_EQ(state.planned, problem.tasks.size()) << c.name;
    ASSERT_TRUE(state.plan) << c.name;
    EXPECT_EQ(violation(problem, *state.plan), "") << c.name;
    // The reservations are left empty for the next attempt.
    for (const AgentId parked : state.reservations.parked_by) EXPECT_EQ(parked, -1) << c.name;
  }
}

struct ReportCase {
  const char* name;
  std::chrono::steady_clock::duration every;
  size_t reports;  // for the corridor's three robots, planned by the first order
};

TEST(FleetSteps, ProgressIsReportedAsRobotsGetPathsAtMostOncePerInterval) {
  const ReportCase cases[] = {
      {"every robot", std::chrono::steady_clock::duration::zero(), 3},
      {"an hour apart", std::chrono::hours(1), 0},
  };
  const Problem problem = load(CORRIDOR);
  for (const ReportCase& c : cases) {
    std::vector<FleetProgress> reports;
    FleetOptions options;
    options.progress_every = c.every;
    options.progress = [&reports](const FleetProgress& now) { reports.push_back(now); };
    const FleetAnswer answer = fleet_search(problem.tasks, problem.map, options);
    ASSERT_EQ(answer.outcome, FleetOutcome::Plan) << c.name;
    EXPECT_EQ(violation(problem, *answer.paths), "") << c.name;
    ASSERT_EQ(reports.size(), c.reports) << c.name;
    for (size_t k = 0; k < reports.size(); ++k) {
      EXPECT_EQ(reports[k].attempts, 1u) << c.name;
      EXPECT_EQ(reports[k].planned, k + 1) << c.name;
      EXPECT_EQ(reports[k].robots, 3u) << c.name;
    }
  }
}

struct SeedCase {
  uint64_t seed;  // of dense_problem
};

// Fleets of a few robots on a few dozen cells whose first order leaves
// robots without a path: the conflict-based search plans them at once, and
// its plan is the answer, not the repair's.
TEST(FleetSteps, ASmallFleetTheFirstOrderCannotPlanGetsTheConflictBasedPlan) {
  const SeedCase cases[] = {{240}, {431}, {506}, {583}, {1083}};
  for (const SeedCase& c : cases) {
    const Problem problem = load(dense_problem(c.seed));
    const FleetAnswer answer = plan_with_orders(problem, 1);
    ASSERT_EQ(answer.outcome, FleetOutcome::Plan) << c.seed << ": " << answer.reason;
    EXPECT_EQ(violation(problem, *answer.paths), "") << c.seed;
    EXPECT_EQ(answer.paths, cbs_search(problem.tasks, problem.map)) << c.seed;
  }
}

// The first order leaves robots without a path, and the conflict-based
// search finds nothing within its budget: within one order only the repair
// of the order's paths plans them.
TEST(FleetSteps, TheRepairPlansWhatTheFirstOrderLeavesOver) {
  const SeedCase cases[] = {{165}, {171}, {247}, {341}};
  for (const SeedCase& c : cases) {
    const Problem problem = load(dense_problem(c.seed));
    const FleetAnswer answer = plan_with_orders(problem, 1);
    ASSERT_EQ(answer.outcome, FleetOutcome::Plan) << c.seed << ": " << answer.reason;
    EXPECT_EQ(violation(problem, *answer.paths), "") << c.seed;
  }
}

// The repair of the first order's paths leaves a few robots colliding: the
// joint search over their moves unties them within that order.
TEST(FleetSteps, TheKnotSearchUntiesWhatTheFirstRepairLeaves) {
  const SeedCase cases[] = {{139}, {483}, {635}, {1324}, {1453}};
  for (const SeedCase& c : cases) {
    const Problem problem = load(dense_problem(c.seed));
    const FleetAnswer answer = plan_with_orders(problem, 1);
    ASSERT_EQ(answer.outcome, FleetOutcome::Plan) << c.seed << ": " << answer.reason;
    EXPECT_EQ(violation(problem, *answer.paths), "") << c.seed;
  }
}

// A problem's text from rows of cells ('#' blocked) and one row per robot:
// its cell, its package's (-1, -1 for none) and its goal.
std::string problem_text(const std::vector<std::string>& rows, const std::vector<std::array<int, 6>>& robots) {
  std::string text = R"({"grid":[)";
  for (size_t r = 0; r < rows.size(); ++r) {
    text += r == 0 ? "[" : ",[";
    for (size_t c = 0; c < rows[r].size(); ++c) {
      text += c == 0 ? "\"" : ",\"";
      text += rows[r][c];
      text += '"';
    }
    text += ']';
  }
  text += R"(],"tasks":[)";
  for (size_t i = 0; i < robots.size(); ++i) {
    const std::array<int, 6>& robot = robots[i];
    text += i == 0 ? "{" : ",{";
    text += R"("robot":[)";
    text += std::to_string(robot[0]);
    text += ',';
    text += std::to_string(robot[1]);
    if (robot[2] >= 0) {
      text += R"(],"package":[)";
      text += std::to_string(robot[2]);
      text += ',';
      text += std::to_string(robot[3]);
    }
    text += R"(],"goal":[)";
    text += std::to_string(robot[4]);
    text += ',';
    text += std::to_string(robot[5]);
    text += "]}";
  }
  text += "]}";
  return text;
}

// Three bands of shelves, ten cells long and two deep with two-wide gaps
// between them, and aisles of one or two rows between the bands.
const std::vector<std::string> SHELF_AISLES = {
    "..............................", "..##########..##########..####", "..##########..##########..####",
    "..............................", "..............................", "..##########..##########..####",
    "..##########..##########..####", "..............................", "..............................",
    "..##########..##########..####", "..##########..##########..####", "..............................",
};

// The first order and its repair leave `colliding` robots colliding, and the
// knot step plans the fleet, its plan passing the checker.
void expect_knot_step_plans(const Problem& problem, size_t colliding) {
  const FleetOptions options;
  FleetState state = start_fleet_state(problem.tasks, problem.map, options);
  state.stats.attempts = 1;
  ASSERT_EQ(prioritized_attempt(state), StepEnd::Unplanned);
  ASSERT_EQ(repair_step(state), StepEnd::Unplanned);
  EXPECT_EQ(state.colliding.size(), colliding);
  ASSERT_EQ(knot_step(state), StepEnd::Planned);
  ASSERT_TRUE(state.plan);
  EXPECT_EQ(violation(problem, *state.plan), "");
}

// 66 robots (52 with packages) in the aisles between three rows of shelves.
// The first order and its repair leave six robots colliding, which the knot
// step unties, taking three of the robots in their way in as members of the
// joint search. (It was found as a fleet whose first untying left a part
// that held out until the repair between two untyings had moved it about;
// since blockers join as members, one untying plans it.)
TEST(FleetSteps, TheKnotStepUntiesALargerFleetThatTheRepairLeavesColliding) {
  const Problem problem = load(problem_text(SHELF_AISLES,
      {
      {3, 22, 4, 20, 4, 19}, {7, 19, 8, 17, 8, 17}, {0, 7, 0, 8, 0, 12}, {4, 9, 2, 12, 2, 12}, {4, 24, 4, 25, 4, 28},
      {0, 2, 1, 0, 2, 0}, {10, 1, -1, -1, 10, 1}, {8, 13, 8, 14, 8, 15}, {7, 14, 7, 15, 7, 17}, {9, 24, -1, -1, 9, 24},
      {2, 1, 1, 1, 0, 1}, {3, 29, 3, 26, 3, 26}, {8, 20, 8, 19, 8, 19}, {4, 13, 3, 13, 1, 13}, {3, 25, 2, 25, 1, 25},
      {3, 0, 3, 1, 3, 3}, {2, 24, 1, 24, 1, 24}, {7, 13, -1, -1, 7, 12}, {7, 24, 8, 24, 8, 26}, {5, 0, 6, 0, 11, 0},
      {8, 0, -1, -1, 8, 0}, {9, 25, 10, 25, 11, 26}, {11, 5, 11, 6, 11, 6}, {6, 12, 5, 13, 3, 13}, {4, 16, 3, 18, 3, 20},
      {5, 24, -1, -1, 5, 24}, {4, 0, -1, -1, 4, 0}, {7, 3, 7, 4, 7, 13}, {3, 24, 3, 23, 3, 22}, {11, 9, -1, -1, 11, 9},
      {0, 5, 0, 4, 0, 2}, {6, 25, 5, 25, 5, 25}, {4, 4, 3, 4, 3, 4}, {0, 29, -1, -1, 0, 29}, {11, 4, 11, 3, 11, 2},
      {11, 21, 11, 20, 11, 20}, {10, 0, -1, -1, 10, 0}, {4, 23, 4, 22, 4, 22}, {4, 8, -1, -1, 3, 7}, {7, 21, 8, 22, 8, 24},
      {7, 1, 7, 2, 7, 10}, {0, 11, 0, 12, 0, 18}, {7, 7, 8, 6, 8, 3}, {0, 26, 0, 27, 0, 27}, {10, 24, 11, 25, 11, 29},
      {4, 15, 3, 16, 3, 16}, {3, 10, 4, 10, 4, 8}, {8, 23, 6, 24, 3, 24}, {7, 9, 8, 8, 8, 9}, {9, 13, 8, 12, 8, 12},
      {6, 1, -1, -1, 6, 1}, {0, 6, -1, -1, 0, 6}, {4, 11, 4, 12, 6, 12}, {4, 19, 4, 18, 4, 16}, {7, 16, -1, -1, 7, 16},
      {4, 6, 3, 6, 3, 6}, {7, 6, 8, 4, 7, 0}, {0, 9, 0, 10, 0, 16}, {3, 7, 3, 8, 3, 10}, {3, 2, 4, 3, 4, 3},
      {11, 22, 11, 23, 11, 24}, {0, 23, 0, 22, 0, 20}, {8, 29, 7, 25, 7, 25}, {4, 1, 5, 1, 11, 1}, {1, 25, 0, 24, 0, 23},
      {8, 25, 8, 26, 8, 29},
      }));
  expect_knot_step_plans(problem, 6);
}

// 66 robots (53 with packages) in the same aisles. The first order and its
// repair leave two robots colliding, whose knot unties only with an outside
// robot in their way searched with them as a full member, retimed and
// pushing on: as a robot that only makes way it cannot be.
TEST(FleetSteps, TheKnotSearchTakesBlockersInAsFullMembers) {
  const Problem problem = load(problem_text(SHELF_AISLES,
      {
      {4, 19, -1, -1, 4, 19}, {4, 14, 4, 13, 4, 10}, {3, 7, 3, 9, 3, 9}, {4, 5, -1, -1, 3, 6}, {4, 2, 4, 3, 4, 4},
      {1, 12, 3, 13, 6, 13}, {5, 24, 4, 22, 4, 22}, {11, 11, 11, 12, 11, 13}, {4, 17, 4, 18, 4, 18},
      {4, 10, 4, 9, 4, 5}, {8, 12, 7, 12, 7, 15}, {3, 10, 3, 11, 3, 13}, {4, 16, 4, 15, 4, 14}, {4, 1, -1, -1, 4, 1},
      {0, 7, 0, 6, 0, 6}, {11, 22, 11, 21, 11, 21}, {0, 12, 0, 13, 0, 14}, {11, 0, 11, 1, 11, 7}, {6, 0, 5, 0, 2, 0},
      {4, 26, 4, 27, 4, 28}, {4, 28, -1, -1, 4, 29}, {8, 20, 7, 19, 7, 16}, {9, 12, -1, -1, 9, 12}, {2, 0, 0, 1, 0, 2},
      {4, 20, 4, 21, 4, 21}, {5, 25, 4, 25, 2, 25}, {8, 26, 8, 27, 8, 28}, {7, 0, 8, 0, 10, 0}, {4, 12, 4, 11, 4, 7},
      {7, 8, 7, 7, 7, 0}, {7, 23, 6, 25, 6, 25}, {7, 3, -1, -1, 7, 3}, {2, 25, -1, -1, 2, 24}, {3, 17, 3, 16, 3, 15},
      {1, 13, 3, 12, 6, 12}, {4, 29, -1, -1, 3, 28}, {8, 23, 6, 24, 4, 24}, {8, 10, 8, 9, 8, 5}, {3, 1, 2, 1, 1, 1},
      {0, 9, 0, 8, 0, 8}, {3, 2, 3, 3, 3, 3}, {8, 25, 9, 25, 10, 25}, {3, 22, 3, 21, 3, 21}, {10, 1, 9, 1, 9, 1},
      {0, 29, -1, -1, 0, 29}, {11, 26, 8, 24, 8, 24}, {8, 7, 8, 6, 8, 0}, {4, 23, 3, 24, 3, 29}, {11, 10, 11, 9, 11, 8},
      {9, 13, 11, 14, 11, 19}, {8, 11, 7, 9, 7, 7}, {0, 22, 0, 21, 0, 16}, {10, 12, 8, 13, 8, 17},
      {3, 20, 3, 18, 3, 18}, {8, 21, 7, 22, 7, 24}, {8, 18, -1, -1, 8, 18}, {8, 14, 8, 17, 8, 22}, {8, 8, -1, -1, 8, 8},
      {2, 24, 0, 23, 0, 18}, {0, 27, 0, 25, 0, 23}, {0, 11, 0, 10, 0, 10}, {3, 27, -1, -1, 3, 27},
      {6, 13, -1, -1, 5, 13}, {7, 25, 7, 27, 7, 29}, {11, 23, 11, 24, 11, 25}, {11, 29, 11, 28, 11, 26},
      }));
  expect_knot_step_plans(problem, 2);
}

// Every order, its repair and the joint search miss this plan of three robots
// (the exhaustive search over joint states finds one): robot 0 must leave its
// goal twice for the pushers. The complete search finds it once its budget,
// doubled at each call, is large enough; in a whole run, by the 4th order.
TEST(FleetSteps, TheCompleteSearchPlansASmallFleetThatOrdersMiss) {
  const Problem problem = load(R"({"grid":[[".",".","."],[".",".","."],[".",".","."],[".","#","."],[".",".","."]],
      "tasks":[{"robot":[0,2],"goal":[0,1]},{"robot":[0,0],"package":[1,1],"goal":[0,2]},
      {"robot":[4,2],"package":[1,2],"goal":[2,2]}]})");
  const FleetAnswer answer = plan_with_orders(problem, 4);
  ASSERT_EQ(answer.outcome, FleetOutcome::Plan) << answer.reason;
  EXPECT_EQ(violation(problem, *answer.paths), "");
  const FleetOptions options;
  FleetState state = start_fleet_state(problem.tasks, problem.map, options);
  std::vector<StepEnd> ends;
  for (uint64_t budget = COMPLETE_FIRST_BUDGET; ends.size() < 3; budget *= 2) {
    EXPECT_EQ(state.complete_budget, budget);
    ends.push_back(complete_search(state));
  }
  EXPECT_EQ(ends, (std::vector<StepEnd>{StepEnd::Unplanned, StepEnd::Unplanned, StepEnd::Planned}));
  ASSERT_TRUE(state.plan);
  EXPECT_EQ(violation(problem, *state.plan), "");
}

// Nothing in the first order's steps plans these: the second order, with
// exact distances and path ends kept off the others' routes, does. The steps
// are taken one by one, since within a whole run a later step may plan them too.
TEST(FleetSteps, TheCarefulSecondOrderPlansWhatTheFirstCannot) {
  const SeedCase cases[] = {{673}};
  for (const SeedCase& c : cases) {
    const Problem problem = load(dense_problem(c.seed));
    const FleetOptions options;
    FleetState state = start_fleet_state(problem.tasks, problem.map, options);
    state.stats.attempts = 1;
    ASSERT_EQ(prioritized_attempt(state), StepEnd::Unplanned) << c.seed;
    ASSERT_EQ(repair_step(state), StepEnd::Unplanned) << c.seed;
    ASSERT_EQ(knot_step(state), StepEnd::Unplanned) << c.seed;
    ASSERT_TRUE(take_care(state)) << c.seed;
    state.stats.attempts = 2;
    StepEnd end = prioritized_attempt(state);
    if (end == StepEnd::Unplanned) end = repair_step(state);
    ASSERT_EQ(end, StepEnd::Planned) << c.seed;
    EXPECT_EQ(violation(problem, *state.plan), "") << c.seed;
  }
}

struct NextOrderCase {
  const char* name;
  AgentId failed;
  SearchEnd end;
  std::vector<AgentId> colliding;
  std::vector<AgentId> order;  // after the corridor's first order 0, 1, 2
  uint64_t cap;
};

TEST(FleetSteps, TheNextOrderPutsTheFailedRobotsFirst) {
  const NextOrderCase cases[] = {
      {"the failed robot first", 1, SearchEnd::Exhausted, {}, {1, 0, 2}, FIRST_CAP},
      {"then those left colliding", 2, SearchEnd::Capped, {0, 2}, {2, 0, 1}, FIRST_CAP},
      {"a capped robot at the front gets more expansions", 0, SearchEnd::Capped, {}, {0, 1, 2}, 2 * FIRST_CAP},
  };
  const Problem problem = load(CORRIDOR);
  const FleetOptions options;
  for (const NextOrderCase& c : cases) {
    FleetState state = start_fleet_state(problem.tasks, problem.map, options);
    state.failure = AttemptFailure{.robot = c.failed, .end = c.end};
    state.colliding = c.colliding;
    const uint64_t draws = state.random.state;
    next_order(state);
    EXPECT_EQ(state.order, c.order) << c.name;
    EXPECT_EQ(state.cap, c.cap) << c.name;
    EXPECT_EQ(state.random.state, draws) << c.name;
    // The same robot failing again soon: bumping goes round in a circle, so the order is shuffled.
    next_order(state);
    EXPECT_EQ(state.order.front(), c.failed) << c.name;
    EXPECT_NE(state.random.state, draws) << c.name;
  }
}

}  // namespace
