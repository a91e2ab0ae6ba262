// The planner and pushplan-check refuse the same problems with the same
// description, each behind its own prefix, and both accept a problem without
// tasks whatever its grid. A grid too large for the push horizon is left out:
// its document would take more than a gigabyte; the size check is the one
// function both call (tests/documents/task_preparation_test.cpp).
#include "tool_fixture.h"

namespace {

// Each problem goes to the planner as its input and to pushplan-check as a file in the scratch
// folder, and both runs are judged by exit status, output and error text. A refusal ends the
// planner with status 101 and the checker with status 2, with nothing on standard output. For
// problems without tasks the two are chained: what the planner prints is handed to the checker as
// the plan.
class Refusals : public ToolTest {};

// The planner is started by its own path, because tool_path puts `pushplan-` before a name and
// looks in the tools folder.
ProcessResult run_planner(const std::string& problem) {
  ProcessOptions options;
  options.input = problem;
  return run_child(PUSHPLAN_BIN, options);
}

// Two rows pin down which complaint wins. With an empty grid and an empty goal array, the array is
// reported. With rows of 2, 3 and 1 cells, the longer row 1 is passed over and row 2 is reported,
// as only a row shorter than row 0 counts.
TEST_F(Refusals, PlannerAndCheckerGiveTheSameDescription) {
  const struct {
    const char* name;
    std::string problem;
    std::string description;
  } cases[] = {
      {"short robot array", R"({"grid":[["."]],"tasks":[{"robot":[0],"goal":[0,0]}]})",
       "task 0: member `robot` holds 1 number, but a cell needs two (row, column)"},
      {"empty package array in the array form", R"([[["."]],[[[0,0],[],[0,0]]]])",
       "task 0: member `package` holds 0 numbers, but a cell needs two (row, column)"},
      {"short goal array of a later task",
       R"({"grid":[[".","."]],"tasks":[{"robot":[0,0],"goal":[0,0]},{"robot":[0,1],"goal":[7]}]})",
       "task 1: member `goal` holds 1 number, but a cell needs two (row, column)"},
      {"short array before a bad grid", R"({"grid":[],"tasks":[{"robot":[0,0],"goal":[]}]})",
       "task 0: member `goal` holds 0 numbers, but a cell needs two (row, column)"},
      {"empty grid with tasks", R"({"grid":[],"tasks":[{"robot":[0,0],"goal":[0,0]}]})",
       "the grid has no rows, but there are tasks to plan on it"},
      {"ragged rows", R"({"grid":[[".","."],[".",".","."],["."]],"tasks":[{"robot":[0,0],"goal":[0,1]}]})",
       "grid row 2 holds 1 cells, fewer than the 2 of row 0"},
      {"missing member", R"({"grid":[["."]]})", R"(Error("missing field `tasks`", line: 1, column: 16))"},
  };
  // This plan can be read, so the problem is the only thing left for the checker to refuse.
  const std::string plan = write("plan.json", R"({"results":null})");
  for (const auto& c : cases) {
    // The file is overwritten for each row. Its path is kept because the checker repeats it in its
    // message.
    const std::string problem = write("problem.json", c.problem);
    const ProcessResult planner = run_planner(c.problem);
    EXPECT_EQ(planner.exit_status, 101) << c.name;
    EXPECT_EQ(planner.out, "") << c.name;
    EXPECT_EQ(planner.err, "pushplan: " + c.description + "\n") << c.name;
    const ProcessResult checker = run_tool("check", {problem, plan});
    EXPECT_EQ(checker.exit_status, 2) << c.name;
    EXPECT_EQ(checker.out, "") << c.name;
    EXPECT_EQ(checker.err, "pushplan-check: problem " + problem + ": " + c.description + "\n") << c.name;
  }
}

TEST_F(Refusals, BothAcceptAProblemWithoutTasksWhateverItsGrid) {
  for (const std::string problem_text :
       {R"({"grid":[],"tasks":[]})", R"({"grid":[[".","."],["."]],"tasks":[]})", R"([[[]],[]])"}) {
    const ProcessResult planner = run_planner(problem_text);
    EXPECT_EQ(planner.exit_status, 0) << problem_text;
    EXPECT_EQ(planner.out, "{\"results\":{}}\n") << problem_text;
    // The `-` stands in the plan's place, and the planner's output is passed as the checker's
    // input.
    const ProcessResult checker = run_tool("check", {write("problem.json", problem_text), "-"}, planner.out);
    EXPECT_EQ(checker.exit_status, 0) << problem_text << "\n" << checker.err;
    EXPECT_EQ(checker.err, "") << problem_text;
  }
}

}  // namespace
