// The public plan check against pushplan-check: the same verdict line for
// valid, broken, mismatched and null plans, the violation's data, and the
// plan reader's refusals in the tool's words.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "pushplan/pushplan.h"
#include "support/process_runner.h"

namespace fs = std::filesystem;

namespace {

// Two free rows of three; robot 0 pushes east along row 0, robot 1 has no package.
const std::string PROBLEM = R"({"grid":[[".",".","."],[".",".","."]],
"tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,2]},{"robot":[1,0],"goal":[1,0]}]})";

// What one run left behind: its exit status and both output streams. Verdict lines are compared
// with out, refusals with err.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// pushplan-check on the problem and a plan, both written into a scratch folder.
ToolRun check_tool(const std::string& plan) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  // Calls within one process reuse the same name, so each must finish and clear the folder before
  // the next begins.
  const fs::path scratch = fs::temp_directory_path() / ("pushplan-library-check-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  // Each stream is a temporary that is destroyed at the end of its statement. That closes and
  // flushes the file before the tool opens it.
  std::ofstream(scratch / "problem.json", std::ios::binary) << PROBLEM;
  std::ofstream(scratch / "plan.json", std::ios::binary) << plan;
  ProcessOptions options;
  options.arguments = {(scratch / "problem.json").string(), (scratch / "plan.json").string()};
  const ProcessResult run = run_child(std::string(PUSHPLAN_TOOLS_DIR) + "/pushplan-check", options);
  fs::remove_all(scratch);
  // The result holds the child's output itself, so the folder can already be gone here.
  return {run.exit_status, run.out, run.err};
}

// Reads both documents through the library and checks them there. The plan must be readable: for a
// refused one the expectation records its text, and then std::get throws and ends the test.
pushplan::Verdict verdict_of(const std::string& plan) {
  auto problem = pushplan::read_problem(PROBLEM);
  auto document = pushplan::read_plan(plan);
  EXPECT_TRUE(std::holds_alternative<pushplan::PlanDocument>(document)) << plan;
  auto verdict =
      pushplan::check_document(std::get<pushplan::Problem>(problem), std::get<pushplan::PlanDocument>(document));
  return std::get<pushplan::Verdict>(verdict);
}

TEST(Check, GivesPushplanChecksVerdictLine) {
  struct Case {
    std::string plan;
    pushplan::VerdictKind kind;
  };
  // In order: a finished push; a null plan; no entry for robot 1; the key "01" in place of "1";
  // robot 0 stepping down to (1,0) while its package still moves from (0,1) to (0,2); and a path
  // that ends with the package on (0,1), short of its goal (0,2).
  const Case cases[] = {
      {R"({"results":{"0":[[[0,0],[0,1]],[[0,1],[0,2]]],"1":[[[1,0],[1,0]]]}})", pushplan::VerdictKind::Valid},
      {R"({"results":null})", pushplan::VerdictKind::NoPlan},
      {R"({"results":{"0":[[[0,0],[0,1]],[[0,1],[0,2]]]}})", pushplan::VerdictKind::Invalid},
      {R"({"results":{"0":[[[0,0],[0,1]],[[0,1],[0,2]]],"01":[[[1,0],[1,0]]]}})", pushplan::VerdictKind::Invalid},
      {R"({"results":{"0":[[[0,0],[0,1]],[[1,0],[0,2]]],"1":[[[1,0],[1,0]]]}})", pushplan::VerdictKind::Invalid},
      {R"({"results":{"0":[[[0,0],[0,1]]],"1":[[[1,0],[1,0]]]}})", pushplan::VerdictKind::Invalid},
  };
  for (const Case& c : cases) {
    const pushplan::Verdict verdict = verdict_of(c.plan);
    EXPECT_EQ(verdict.kind, c.kind) << c.plan;
    // The tool ends its line with a newline that the library's line lacks.
    EXPECT_EQ(verdict.line + "\n", check_tool(c.plan).out) << c.plan;
    // The summary comes with a valid plan only and the violation with an invalid one only, so a
    // null plan must have neither.
    EXPECT_EQ(verdict.summary.has_value(), c.kind == pushplan::VerdictKind::Valid) << c.plan;
    EXPECT_EQ(verdict.violation.has_value(), c.kind == pushplan::VerdictKind::Invalid) << c.plan;
  }
}

TEST(Check, GivesTheCollisionsStepCellsAndRobots) {
  // Robot 1 walks up into the cell robot 0 stands on after its path ends.
  const pushplan::Verdict verdict = verdict_of(
      R"({"results":{"0":[[[0,0],[0,1]],[[0,1],[0,2]]],"1":[[[1,0],[1,0]],[[1,1],[1,1]],[[0,1],[0,1]],[[1,1],[1,1]]]}})");
  ASSERT_TRUE(verdict.violation);
  // Steps count from 0. Robot 0's path ends at index 1 on (0,1), where it goes on standing; robot
  // 1 is on (1,0), (1,1) and then (0,1), so they meet at index 2.
  EXPECT_EQ(verdict.violation->step, 2u) << verdict.line;
  EXPECT_EQ(verdict.violation->cells, (std::vector<pushplan::Cell>{{0, 1}})) << verdict.line;
  // Sorted on a copy, so the test does not depend on the order in which the two robots are named.
  std::vector<size_t> robots = verdict.violation->robots;
  std::sort(robots.begin(), robots.end());
  EXPECT_EQ(robots, (std::vector<size_t>{0, 1})) << verdict.line;
}

TEST(Check, MismatchedEntriesHaveOnlyTheSentence) {
  const pushplan::Verdict verdict = verdict_of(R"({"results":{"0":[[[0,0],[0,1]],[[0,1],[0,2]]]}})");
  ASSERT_TRUE(verdict.violation);
  EXPECT_EQ(verdict.violation->sentence,
            "the plan has no entry for robot 1, but the problem has 2 tasks (robots 0 to 1)");
  // A missing entry belongs to no moment of the plan, so there is no step to give.
  EXPECT_FALSE(verdict.violation->step);
}

TEST(Check, ChecksAnAnswersPlanAsItsDocument) {
  auto problem = std::get<pushplan::Problem>(pushplan::read_problem(PROBLEM));
  const auto answer = std::get<pushplan::Answer>(pushplan::solve(problem));
  const auto verdict = std::get<pushplan::Verdict>(pushplan::check_plan(problem, answer.plan));
  // The same plan takes two routes: straight from the answer in memory, and written out as a
  // document that the tool reads back. Both must end in the same line.
  EXPECT_EQ(verdict.line + "\n", check_tool(pushplan::write_answer(answer)).out);
  EXPECT_EQ(verdict.kind, pushplan::VerdictKind::Valid);
}

TEST(Check, RefusesUnreadablePlansInTheToolsWords) {
  // A step with one cell where the other plans have two, a key without a value, and an array at
  // the top.
  const std::string plans[] = {R"({"results":{"0":[[[0,0]]]}})", R"({"results":})", R"([])"};
  for (const std::string& plan : plans) {
    auto read = pushplan::read_plan(plan);
    ASSERT_TRUE(std::holds_alternative<pushplan::Error>(read)) << plan;
    const ToolRun run = check_tool(plan);
    EXPECT_EQ(run.status, 2) << plan;
    // The tool prints words of its own before the description, so the description is searched for.
    // The colon in front and the newline behind pin both its ends, so a longer message does not
    // match.
    EXPECT_NE(run.err.find(": " + std::get<pushplan::Error>(read).description + "\n"), std::string::npos) << run.err;
  }
}

}  // namespace
