// pushplan-check on small hand-made plans: one plan per rule broken, each
// named in exact words, plus the summary of a valid plan, the null plan and
// every way an input can be unreadable.
#include <string>
#include <vector>

#include "documents/input.h"
#include "tools/tool_fixture.h"

namespace {

// Three rows of four cells, (1, 1) blocked. Robot 0 pushes its package from
// (0, 1) to (0, 3); robot 1 has no package.
const std::string PUSH_PROBLEM = R"({"grid":[[".",".",".","."],[".","#",".","."],[".",".",".","."]],
"tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,3]},{"robot":[2,0],"goal":[2,0]}]})";
// Each step is a pair of [row, column] cells, the robot's first and then the package's. Robot 0
// enters (0, 1) at step 1, which sends the package on to (0, 2), and step 2 sends it to the goal
// (0, 3). Three entries therefore mean two steps after step 0.
const std::string PUSH_0 = R"("0":[[[0,0],[0,1]],[[0,1],[0,2]],[[0,2],[0,3]]])";
// Without a package both cells of a pair have to be equal. Robot 1 walks along row 2 and ends at
// (2, 2) although its task names the goal (2, 0), and the first case still expects a valid plan,
// so a robot without a package need not end on its goal.
const std::string IDLE_1 = R"("1":[[[2,0],[2,0]],[[2,1],[2,1]],[[2,2],[2,2]]])";

// The same map; robot 0 stands east of its package at (1, 2), goal (1, 0).
const std::string WEST_PROBLEM = R"({"grid":[[".",".",".","."],[".","#",".","."],[".",".",".","."]],
"tasks":[{"robot":[1,3],"package":[1,2],"goal":[1,0]}]})";

// Two free rows of four. Robot 0 pushes east along row 0; robots 1 and 2 have no package.
const std::string CROWD_PROBLEM = R"({"grid":[[".",".",".","."],[".",".",".","."]],
"tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,3]},{"robot":[1,3],"goal":[1,3]},{"robot":[1,0],"goal":[1,0]}]})";
// The path ends at step 2 with the robot on (0, 2). The robot keeps standing there, so another
// robot that steps onto (0, 2) at step 3 still collides with it.
const std::string CROWD_0 = R"("0":[[[0,0],[0,1]],[[0,1],[0,2]],[[0,2],[0,3]]])";
// Waiting on (0, 1) through steps 2 and 3 keeps the package on (0, 2) until step 4. A robot that
// reaches (0, 2) at step 3 thus meets the package and not robot 0, which is one cell behind.
const std::string CROWD_0_WAITING = R"("0":[[[0,0],[0,1]],[[0,1],[0,2]],[[0,1],[0,2]],[[0,1],[0,2]],[[0,2],[0,3]]])";
// A single entry is a complete path: the robot stands on its start cell from step 0 on, while the
// other paths run longer.
const std::string STILL_1 = R"("1":[[[1,3],[1,3]]])";
const std::string STILL_2 = R"("2":[[[1,0],[1,0]]])";

// Two robots without packages side by side in one row.
const std::string PAIR_PROBLEM =
    R"({"grid":[[".","."]],"tasks":[{"robot":[0,0],"goal":[0,0]},{"robot":[0,1],"goal":[0,1]}]})";

// Joins ready-made entries in the order given and never looks at their keys, so a case can repeat
// a robot, leave one out or write a malformed number. An empty list gives `{"results":{}}`, a plan
// for no robots, which is not the same as a null plan.
std::string plan(const std::vector<std::string>& entries) {
  std::string text = "{\"results\":{";
  // The comma goes before each entry except the first, because JSON allows none after the last.
  for (size_t i = 0; i < entries.size(); ++i) text += (i > 0 ? "," : "") + entries[i];
  return text + "}}";
}

// One row of the table below. The rule is only a label printed when an expectation fails; the
// status and the output are compared exactly, so a change of wording in the checker has to be
// repeated here.
struct CheckCase {
  const char* rule;
  std::string problem;
  std::string plan;
  // 0 for a valid plan, 1 for a broken rule, 3 for a null plan. Status 2, for input that cannot be
  // read, has its own tests further down.
  int status;
  std::string out;
};

class Check : public ToolTest {
 protected:
  // The program tells its two files apart by position, so the problem has to be passed before the
  // plan.
  ProcessResult check(const std::string& problem, const std::string& plan_text) {
    return run_tool("check", {write("problem.json", problem), write("plan.json", plan_text)});
  }
};

// The summary's numbers follow from the paths. In the first case each robot takes two steps, so
// the costs are 2 + 2 = 4; the path lengths count entries, 3 + 3 = 6; the makespan is the last
// step, 2. Waiting costs as much as moving: in the last case two robots each wait once, which
// gives costs 2 and path lengths 4.
TEST_F(Check, NamesTheFirstBrokenRule) {
  // For collisions the step of arrival decides the wording. Against CROWD_0, robot 1 arriving at
  // (0, 2) at step 2 enters together with robot 0, while robot 2 arriving at step 3 finds robot 0
  // already standing there, so that message also names the step at which robot 0's path ended.
  // Where a package is pushed onto a standing robot, the package is the one said to enter.
  const CheckCase cases[] = {
      {"valid", PUSH_PROBLEM, plan({PUSH_0, IDLE_1}), 0,
       "valid: 2 robots, sum of costs 4 (steps moved and waited, step 0 not counted), sum of path lengths 6, makespan "
       "2\n"},
      {"valid, entries in any order", PUSH_PROBLEM, plan({IDLE_1, PUSH_0}), 0,
       "valid: 2 robots, sum of costs 4 (steps moved and waited, step 0 not counted), sum of path lengths 6, makespan "
       "2\n"},
      {"valid, no robots", R"({"grid":[],"tasks":[]})", plan({}), 0,
       "valid: 0 robots, sum of costs 0 (steps moved and waited, step 0 not counted), sum of path lengths 0, makespan "
       "0\n"},
      {"null plan", PUSH_PROBLEM, R"({"results":null})", 3, "no plan (results is null)\n"},

      {"one entry per task: missing", PUSH_PROBLEM, plan({PUSH_0}), 1,
       "invalid: the plan has no entry for robot 1, but the problem has 2 tasks (robots 0 to 1)\n"},
      {"one entry per task: extra", PUSH_PROBLEM, plan({PUSH_0, IDLE_1, R"("2":[[[0,0],[0,0]]])"}), 1,
       "invalid: the plan has an entry for robot 2, but the problem has 2 tasks (robots 0 to 1)\n"},
      {"one entry per task: none expected", R"({"grid":[],"tasks":[]})", plan({R"("0":[[[0,0],[0,0]]])"}), 1,
       "invalid: the plan has an entry for robot 0, but the problem has no tasks\n"},
      {"one entry per task: beyond 64 bits", PUSH_PROBLEM, plan({PUSH_0, IDLE_1, R"("99999999999999999999":[])"}), 1,
       "invalid: the plan has an entry for robot 99999999999999999999, but the problem has 2 tasks (robots 0 to 1)\n"},
      {"one entry per task: twice", PUSH_PROBLEM, plan({PUSH_0, IDLE_1, PUSH_0}), 1,
       "invalid: the plan has two entries for robot 0\n"},
      {"one entry per task: padded key", PUSH_PROBLEM, plan({PUSH_0, R"("01":[[[2,0],[2,0]]])"}), 1,
       "invalid: the plan has an entry \"01\", but robot numbers are written without leading zeros\n"},
      {"one entry per task: not a number", PUSH_PROBLEM, plan({PUSH_0, R"("one":[[[2,0],[2,0]]])"}), 1,
       "invalid: the plan has an entry \"one\", which is not a robot number\n"},
      {"one entry per task: empty path", PUSH_PROBLEM, plan({PUSH_0, R"("1":[])"}), 1,
       "invalid: the path of robot 1 is empty\n"},

      {"starts at its cell", PUSH_PROBLEM, plan({R"("0":[[[1,0],[0,1]]])", IDLE_1}), 1,
       "invalid: robot 0 is at (1, 0) at step 0, but its task starts it at (0, 0)\n"},
      {"starts at its package cell", PUSH_PROBLEM, plan({R"("0":[[[0,0],[0,2]]])", IDLE_1}), 1,
       "invalid: the package of robot 0 is at (0, 2) at step 0, but its task puts it at (0, 1)\n"},
      {"no package: package cell is the robot's", PUSH_PROBLEM, plan({PUSH_0, R"("1":[[[2,0],[2,0]],[[2,1],[2,0]]])"}),
       1, "invalid: robot 1 has no package, but its package cell at step 1 is (2, 0), not its own cell (2, 1)\n"},

      {"step: jump", PUSH_PROBLEM, plan({PUSH_0, R"("1":[[[2,0],[2,0]],[[2,2],[2,2]]])"}), 1,
       "invalid: robot 1 moves from (2, 0) to (2, 2) at step 1, which is neither a wait nor a step to a neighbouring "
       "cell\n"},
      {"step: diagonal", PUSH_PROBLEM, plan({PUSH_0, R"("1":[[[2,0],[2,0]],[[1,1],[1,1]]])"}), 1,
       "invalid: robot 1 moves from (2, 0) to (1, 1) at step 1, which is neither a wait nor a step to a neighbouring "
       "cell\n"},
      {"step: blocked cell", PUSH_PROBLEM, plan({PUSH_0, R"("1":[[[2,0],[2,0]],[[2,1],[2,1]],[[1,1],[1,1]]])"}), 1,
       "invalid: robot 1 enters the blocked cell (1, 1) at step 2\n"},
      {"step: off the map", PUSH_PROBLEM, plan({PUSH_0, R"("1":[[[2,0],[2,0]],[[3,0],[3,0]]])"}), 1,
       "invalid: robot 1 enters (3, 0) at step 1, which is off the map of 3 rows and 4 columns\n"},
      {"step: package pushed off the map", PUSH_PROBLEM,
       plan({R"("0":[[[0,0],[0,1]],[[0,1],[0,2]],[[0,2],[0,3]],[[0,3],[0,4]]])", IDLE_1}), 1,
       "invalid: the package of robot 0 enters (0, 4) at step 3, which is off the map of 3 rows and 4 columns\n"},
      {"step: package pushed onto a blocked cell", WEST_PROBLEM, plan({R"("0":[[[1,3],[1,2]],[[1,2],[1,1]]])"}), 1,
       "invalid: the package of robot 0 enters the blocked cell (1, 1) at step 1\n"},
      {"start: in a wall", R"({"grid":[["#","."]],"tasks":[{"robot":[0,0],"goal":[0,0]}]})",
       plan({R"("0":[[[0,0],[0,0]],[[0,0],[0,0]]])"}), 1, "invalid: robot 0 starts on the blocked cell (0, 0)\n"},
      {"start: off the map", R"({"grid":[["#","."]],"tasks":[{"robot":[0,1],"goal":[0,1]},
        {"robot":[5,-1],"goal":[0,0]}]})",
       plan({R"("0":[[[0,1],[0,1]]])", R"("1":[[[5,-1],[5,-1]]])"}), 1,
       "invalid: robot 1 starts at (5, -1), which is off the map of 1 rows and 2 columns\n"},

      {"push: package goes elsewhere", PUSH_PROBLEM, plan({R"("0":[[[0,0],[0,1]],[[0,1],[1,1]]])", IDLE_1}), 1,
       "invalid: robot 0 pushes its package at (0, 1) at step 1, but the package goes to (1, 1) instead of (0, 2)\n"},
      {"push: package stays", PUSH_PROBLEM, plan({R"("0":[[[0,0],[0,1]],[[0,1],[0,1]]])", IDLE_1}), 1,
       "invalid: robot 0 pushes its package at (0, 1) at step 1, but the package goes to (0, 1) instead of (0, 2)\n"},
      {"push: package moves while the robot waits", PUSH_PROBLEM,
       plan({R"("0":[[[0,0],[0,1]],[[0,0],[0,2]]])", IDLE_1}), 1,
       "invalid: the package of robot 0 moves from (0, 1) to (0, 2) at step 1 without being pushed\n"},
      {"push: package moves while the robot walks away", PUSH_PROBLEM,
       plan({R"("0":[[[0,0],[0,1]],[[1,0],[0,2]]])", IDLE_1}), 1,
       "invalid: the package of robot 0 moves from (0, 1) to (0, 2) at step 1 without being pushed\n"},

      {"goal", PUSH_PROBLEM, plan({R"("0":[[[0,0],[0,1]],[[0,1],[0,2]]])", IDLE_1}), 1,
       "invalid: the package of robot 0 ends at (0, 2), not on its goal (0, 3)\n"},

      {"collision: shared start", R"({"grid":[[".","."]],"tasks":[{"robot":[0,0],"goal":[0,0]},
        {"robot":[0,0],"goal":[0,0]}]})",
       plan({R"("0":[[[0,0],[0,0]]])", R"("1":[[[0,0],[0,0]]])"}), 1,
       "invalid: robot 0 and robot 1 both start at (0, 0)\n"},
      {"collision: robot enters a package cell", CROWD_PROBLEM,
       plan({CROWD_0_WAITING, STILL_1, R"("2":[[[1,0],[1,0]],[[1,1],[1,1]],[[1,2],[1,2]],[[0,2],[0,2]]])"}), 1,
       "invalid: robot 2 enters the package cell of robot 0 at (0, 2) at step 3\n"},
      {"collision: two enter one cell", CROWD_PROBLEM,
       plan({CROWD_0, R"("1":[[[1,3],[1,3]],[[1,2],[1,2]],[[0,2],[0,2]]])", STILL_2}), 1,
       "invalid: robot 0 and robot 1 both enter (0, 2) at step 2\n"},
      {"collision: with a robot standing after its path", CROWD_PROBLEM,
       plan({CROWD_0, STILL_1, R"("2":[[[1,0],[1,0]],[[1,1],[1,1]],[[1,2],[1,2]],[[0,2],[0,2]]])"}), 1,
       "invalid: robot 2 enters the cell of robot 0 at (0, 2) at step 3; robot 0 stays there after its path ends at "
       "step 2\n"},
      {"collision: package pushed onto a standing robot", CROWD_PROBLEM,
       plan({CROWD_0, R"("1":[[[1,3],[1,3]],[[0,3],[0,3]]])", STILL_2}), 1,
       "invalid: the package of robot 0 enters the cell of robot 1 at (0, 3) at step 2; robot 1 stays there after its "
       "path ends at step 1\n"},
      {"collision: swap", PAIR_PROBLEM,
       plan({R"("0":[[[0,0],[0,0]],[[0,1],[0,1]]])", R"("1":[[[0,1],[0,1]],[[0,0],[0,0]]])"}), 1,
       "invalid: robot 0 and robot 1 swap cells (0, 0) and (0, 1) between steps 0 and 1\n"},
      {"collision: following is no swap", PAIR_PROBLEM,
       plan({R"("0":[[[0,0],[0,0]],[[0,0],[0,0]]])", R"("1":[[[0,1],[0,1]],[[0,1],[0,1]]])"}), 0,
       "valid: 2 robots, sum of costs 2 (steps moved and waited, step 0 not counted), sum of path lengths 4, makespan "
       "1\n"},
  };
  // The expectations do not stop the test, so one wrong case does not hide those after it.
  for (const auto& c : cases) {
    const ProcessResult result = check(c.problem, c.plan);
    EXPECT_EQ(result.exit_status, c.status) << c.rule;
    EXPECT_EQ(result.out, c.out) << c.rule;
    // A broken rule is a result and not a failure of the program, so it is printed on standard
    // output and standard error stays empty.
    EXPECT_EQ(result.err, "") << c.rule;
  }
}

// Two orders could mislead the checker here: robot 1 breaks its rule at step 1, two steps before
// robot 0 does, and its entry also stands first in the text. The report has to follow the robot
// numbers instead. Robot 0's package also ends off its goal, at (0, 2), yet the bad step is what
// gets named.
TEST_F(Check, ReportsTheEarlierRobotFirst) {
  // Both robots break a rule; robot 0's comes first although it happens later.
  const std::string late_jump = R"("0":[[[0,0],[0,1]],[[0,1],[0,2]],[[0,1],[0,2]],[[2,1],[0,2]]])";
  // From (2, 0) to (2, 2) is two columns in one step, the same jump that is reported when robot
  // 0's path is good.
  const std::string early_jump = R"("1":[[[2,0],[2,0]],[[2,2],[2,2]]])";
  const ProcessResult result = check(PUSH_PROBLEM, plan({early_jump, late_jump}));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out,
            "invalid: robot 0 moves from (0, 1) to (2, 1) at step 3, which is neither a wait nor a step to a "
            "neighbouring cell\n");
}

// The summary must be the same whichever of the two documents arrives on standard input, so both
// runs are compared with one text.
TEST_F(Check, ReadsEitherDocumentFromStandardInput) {
  const std::string problem = write("problem.json", PUSH_PROBLEM);
  const std::string plan_file = write("plan.json", plan({PUSH_0, IDLE_1}));
  const std::string valid =
      "valid: 2 robots, sum of costs 4 (steps moved and waited, step 0 not counted), sum of path lengths 6, makespan "
      "2\n";
  // The `-` marks which argument is read from standard input; the last argument of run_tool
  // supplies that text, and the other document is still read from its file.
  EXPECT_EQ(run_tool("check", {"-", plan_file}, PUSH_PROBLEM).out, valid);
  EXPECT_EQ(run_tool("check", {problem, "-"}, plan({PUSH_0, IDLE_1})).out, valid);
}

// Takes the expected diagnostic from the reader itself, so the cases using it check that the
// program passes the message on, whatever its wording. The text has to be one that parse_input
// refuses: std::get throws if the variant holds anything else.
std::string reader_diagnostic(const std::string& text) {
  return render_parse_error(std::get<ParseError>(parse_input(text)));
}

// In each case only one of the two documents is bad, so the message can only be about that one.
// Nothing may reach standard output, since no verdict on the plan was reached.
TEST_F(Check, UnreadableInputExitsTwoWithTheReadersDiagnostic) {
  const std::string good_plan = plan({PUSH_0, IDLE_1});
  struct Case {
    const char* name;
    std::string problem;
    std::string plan;
    std::string err;  // after "pushplan-check: ", with PROBLEM and PLAN for the two paths
  };
  // Columns count from 1. In `{"results":[]}` the `[` is the 12th character, after the brace, nine
  // characters of quoted name and the colon. The plan that is cut short has 30 characters, so its
  // end is reported at column 31. The byte 0xff cannot occur in UTF-8, which makes that problem
  // unreadable as text before its members matter.
  const Case cases[] = {
      {"problem not a document", "{}", good_plan, "problem PROBLEM: " + reader_diagnostic("{}")},
      {"problem with a bad member", R"({"grid":5,"tasks":[]})", good_plan,
       "problem PROBLEM: " + reader_diagnostic(R"({"grid":5,"tasks":[]})")},
      {"problem with a short coordinate array", R"({"grid":[["."]],"tasks":[{"robot":[0,0],"goal":[0]}]})", good_plan,
       "problem PROBLEM: task 0: member `goal` holds 1 number, but a cell needs two (row, column)"},
      {"problem with a short row", R"({"grid":[[".","."],["."]],"tasks":[{"robot":[0,0],"goal":[0,1]}]})", good_plan,
       "problem PROBLEM: grid row 1 holds 1 cells, fewer than the 2 of row 0"},
      {"problem not UTF-8", "{\"grid\":[[\"\xff\"]],\"tasks\":[]}", good_plan, "PROBLEM is not UTF-8 text"},
      {"plan not a document", PUSH_PROBLEM, R"({"results":[]})",
       "plan PLAN: line 1, column 12: expected `null` or `{` as the value of `results`, found `[`"},
      {"plan cut short", PUSH_PROBLEM, R"({"results":{"0":[[[0,0],[0,1]])",
       "plan PLAN: line 1, column 31: expected `,` or `]` in a path, found the end of the text"},
  };
  for (const auto& c : cases) {
    const std::string problem = write("problem.json", c.problem);
    const std::string plan_file = write("plan.json", c.plan);
    std::string err = "pushplan-check: " + c.err + "\n";
    // Puts the real paths in place of the capitalised words, which are known only once the files
    // are written. The search respects case, so the lower-case "problem" and "plan" in the
    // messages and in the program's name are left alone. A word that does not occur is passed
    // over.
    for (auto [name, path] : {std::pair{"PROBLEM", problem}, std::pair{"PLAN", plan_file}})
      if (auto at = err.find(name); at != std::string::npos) err.replace(at, std::string(name).size(), path);
    const ProcessResult result = run_tool("check", {problem, plan_file});
    // Status 2 keeps unreadable input apart from status 1, a plan that was read and found invalid.
    EXPECT_EQ(result.exit_status, 2) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_EQ(result.err, err) << c.name;
  }
}

TEST_F(Check, BadCommandLinesExitTwo) {
  const std::string problem = write("problem.json", PUSH_PROBLEM);
  struct Case {
    std::vector<std::string> arguments;
    // Only the beginning of standard error is compared, so text after it would not fail the test.
    std::string err_start;
  };
  // Standard input can supply only one document, hence the refusal of two dashes. The last case
  // names a path that this test never writes, so opening it fails with the system's own message.
  const Case cases[] = {
      {{}, "pushplan-check: expected two files, the problem and the plan (see pushplan-check --help)\n"},
      {{problem}, "pushplan-check: expected two files, the problem and the plan (see pushplan-check --help)\n"},
      {{"-", "-"}, "pushplan-check: only one of PROBLEM and PLAN can be standard input (see pushplan-check --help)\n"},
      {{problem, path("missing.json")},
       "pushplan-check: cannot open " + path("missing.json") + ": No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = run_tool("check", c.arguments);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_TRUE(result.err.starts_with(c.err_start)) << result.err;
  }
}

}  // namespace
