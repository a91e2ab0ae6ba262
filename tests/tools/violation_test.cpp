// find_violation: for every rule a plan can break, the step it is broken at,
// the cells and the robots it concerns, and the same sentence check_plan reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/plan_check.h"
#include "checker/plan_reader.h"
#include "checker/problem.h"

namespace {

// Three rows of four cells, (1, 1) blocked. Robot 0 pushes its package from
// (0, 1) to (0, 3); robot 1 has no package.
const std::string PUSH_PROBLEM = R"({"grid":[[".",".",".","."],[".","#",".","."],[".",".",".","."]],
"tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,3]},{"robot":[2,0],"goal":[2,0]}]})";
// Each step is a pair, the robot's cell and then the package's. In every step the robot enters the
// cell the package has just left: the package goes from (0, 1) through (0, 2) to (0, 3), its goal.
// The text is a bare member of "results", so entries can be joined with commas.
const std::string PUSH_0 = R"("0":[[[0,0],[0,1]],[[0,1],[0,2]],[[0,2],[0,3]]])";
// A robot without a package repeats its own cell in the package's place. One step is enough here,
// because the robot starts on its goal.
const std::string IDLE_1 = R"("1":[[[2,0],[2,0]]])";

// Two robots without packages side by side in one row.
const std::string PAIR_PROBLEM =
    R"({"grid":[[".","."]],"tasks":[{"robot":[0,0],"goal":[0,0]},{"robot":[0,1],"goal":[0,1]}]})";

// One broken plan and what must be reported for it. `entries` are members of "results", one per
// robot of `problem`; `rule` only labels a failing case.
struct Case {
  const char* rule;
  std::string problem;
  std::vector<std::string> entries;
  size_t step;
  std::vector<Cell> cells;
  std::vector<size_t> robots;
};

// Each plan breaks its rule at a known step. In the collision case robot 0's path ends at step 2
// with the robot on (0, 2); robot 1 walks there and arrives at step 4. Step 4 is expected, which
// holds only if a finished robot still occupies its last cells.
TEST(FindViolation, GivesTheStepCellsAndRobotsOfTheFirstBrokenRule) {
  const Case cases[] = {
      {"robot starts elsewhere", PUSH_PROBLEM, {PUSH_0, R"("1":[[[2,1],[2,1]]])"}, 0, {{2, 1}, {2, 0}}, {1}},
      {"package starts elsewhere",
       PUSH_PROBLEM,
       {R"("0":[[[0,0],[0,2]],[[0,1],[0,2]],[[0,2],[0,3]]])", IDLE_1},
       0,
       {{0, 2}, {0, 1}},
       {0}},
      {"jump", PUSH_PROBLEM, {PUSH_0, R"("1":[[[2,0],[2,0]],[[2,2],[2,2]]])"}, 1, {{2, 0}, {2, 2}}, {1}},
      {"off the map", PUSH_PROBLEM, {PUSH_0, R"("1":[[[2,0],[2,0]],[[3,0],[3,0]]])"}, 1, {{3, 0}}, {1}},
      {"blocked cell", PUSH_PROBLEM, {PUSH_0, R"("1":[[[2,0],[2,0]],[[2,1],[2,1]],[[1,1],[1,1]]])"}, 2, {{1, 1}}, {1}},
      {"package pushed askew",
       PUSH_PROBLEM,
       {R"("0":[[[0,0],[0,1]],[[0,1],[1,2]]])", IDLE_1},
       1,
       {{0, 1}, {1, 2}},
       {0}},
      {"package moves alone", PUSH_PROBLEM, {R"("0":[[[0,0],[0,1]],[[0,0],[0,2]]])", IDLE_1}, 1, {{0, 1}, {0, 2}}, {0}},
      {"robot without a package carries one",
       PUSH_PROBLEM,
       {PUSH_0, R"("1":[[[2,0],[2,1]]])"},
       0,
       {{2, 1}, {2, 0}},
       {1}},
      // The rule is broken where the path ends.
      {"package ends off its goal",
       PUSH_PROBLEM,
       {R"("0":[[[0,0],[0,1]],[[0,1],[0,2]]])", IDLE_1},
       1,
       {{0, 2}, {0, 3}},
       {0}},
      {"vertex collision after a path ends",
       PUSH_PROBLEM,
       {PUSH_0, R"("1":[[[2,0],[2,0]],[[2,1],[2,1]],[[2,2],[2,2]],[[1,2],[1,2]],[[0,2],[0,2]]])"},
       4,
       {{0, 2}},
       {0, 1}},
      // Step 0 is where the task puts the robot, and still no body may stand in a wall or off the map.
      {"robot starts in a wall",
       R"({"grid":[["#",".","."]],"tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,2]}]})",
       {R"("0":[[[0,0],[0,1]],[[0,1],[0,2]]])"},
       0,
       {{0, 0}},
       {0}},
      {"package starts off the map",
       R"({"grid":[[".","."]],"tasks":[{"robot":[0,1],"package":[0,2],"goal":[0,3]}]})",
       {R"("0":[[[0,1],[0,2]],[[0,2],[0,3]]])"},
       0,
       {{0, 2}},
       {0}},
      {"swap",
       PAIR_PROBLEM,
       {R"("0":[[[0,0],[0,0]],[[0,1],[0,1]]])", R"("1":[[[0,1],[0,1]],[[0,0],[0,0]]])"},
       1,
       {{0, 0}, {0, 1}},
       {0, 1}},
  };
  for (const auto& c : cases) {
    std::string plan_text = "{\"results\":{";
    // The comma goes before each entry but the first, so one entry or two both give valid JSON.
    for (size_t i = 0; i < c.entries.size(); ++i) plan_text += (i > 0 ? "," : "") + c.entries[i];
    plan_text += "}}";
    const Problem problem = std::get<Problem>(load_problem(c.problem));
    const std::vector<ResultEntry> entries = *std::get<Output>(read_plan(plan_text)).results;
    // std::get throws when the other alternative is held, so a case whose plan does not even load
    // fails here and cannot pass as a broken rule.
    const auto plans = std::get<std::vector<RobotPlan>>(plans_by_robot(problem.tasks.size(), entries));

    const auto violation = find_violation(problem, plans);
    // The assertion has to come before the dereferences below. It ends the whole test, so the
    // later cases do not run, while the EXPECT lines let them go on.
    ASSERT_TRUE(violation.has_value()) << c.rule;
    const auto verdict = check_plan(problem, entries);
    ASSERT_TRUE(std::holds_alternative<std::string>(verdict)) << c.rule;
    EXPECT_EQ(violation->sentence, std::get<std::string>(verdict)) << c.rule;
    EXPECT_EQ(violation->step, c.step) << c.rule << ": " << violation->sentence;
    // Vectors compare in order: where a start is wrong, the planned cell comes before the task's,
    // as in (2, 1), then (2, 0).
    EXPECT_EQ(violation->cells, c.cells) << c.rule << ": " << violation->sentence;
    EXPECT_EQ(violation->robots, c.robots) << c.rule << ": " << violation->sentence;
  }
}

// The counterpart to the broken plans: the same two entries many of them are built from must give
// no violation, so those cases fail for their altered entry alone.
TEST(FindViolation, FindsNothingInAValidPlan) {
  const Problem problem = std::get<Problem>(load_problem(PUSH_PROBLEM));
  const auto entries = *std::get<Output>(read_plan("{\"results\":{" + PUSH_0 + "," + IDLE_1 + "}}")).results;
  const auto plans = std::get<std::vector<RobotPlan>>(plans_by_robot(problem.tasks.size(), entries));
  EXPECT_FALSE(find_violation(problem, plans).has_value());
}

}  // namespace
