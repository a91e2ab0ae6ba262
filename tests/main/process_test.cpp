// The executable as users run it: exit status, the two streams, and the
// process setting (closed descriptors, broken pipes, full devices).
#include <gtest/gtest.h>

#include <csignal>

#include "support/process_runner.h"

namespace {

// Runs the built executable as a child process and checks what a caller can observe: exit status,
// terminating signal and both output streams. Two tables drive the ordinary cases through
// run_with_input, one for answers and one for fatal errors. The remaining tests fill in
// ProcessOptions themselves to change a stream, the feeding of input or the memory limit.
const std::string EMPTY_PROBLEM = R"({"grid":[],"tasks":[]})";

ProcessResult run_with_input(const std::string& input) {
  ProcessOptions options;
  options.input = input;
  return run_child(PUSHPLAN_BIN, options);
}

struct DocumentCase {
  const char* name;
  std::string input;
  std::string expected_stdout;
};

TEST(Process, PrintsOneLineDocumentAndExitsZero) {
  // The last case puts the robot at row 5, column 5 of a one-cell grid and still expects an
  // answer: the package is already on its goal, so the path is just the starting step.
  const DocumentCase cases[] = {
      {"no tasks", EMPTY_PROBLEM, "{\"results\":{}}\n"},
      {"no tasks, grid never inspected", R"({"grid":[[]],"tasks":[]})", "{\"results\":{}}\n"},
      {"trailing white space", EMPTY_PROBLEM + " \t\r\n\n\n", "{\"results\":{}}\n"},
      {"array form", "[[],[]]", "{\"results\":{}}\n"},
      {"package already on goal", R"({"grid":[["."]],"tasks":[{"robot":[5,5],"package":[0,0],"goal":[0,0]}]})",
       "{\"results\":{\"0\":[[[5,5],[0,0]]]}}\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = run_with_input(c.input);
    EXPECT_EQ(result.exit_status, 0) << c.name;
    EXPECT_EQ(result.out, c.expected_stdout) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
  }
}

struct FailureCase {
  const char* name;
  std::string input;
  std::string expected_description;
};

TEST(Process, FatalErrorsExit101WithOneDiagnosticAndNoOutput) {
  // Columns count from 1: EMPTY_PROBLEM is 22 bytes long, so in the trailing-characters case the
  // space is column 23 and the x column 24. The `{]` case pins an order: the bad bracket comes
  // before the bad byte, yet the UTF-8 message is expected, so encoding must be judged before a
  // parse error is reported.
  const FailureCase cases[] = {
      {"empty input", "", R"(Error("EOF while parsing a value", line: 1, column: 0))"},
      {"missing grid", "{}", "Error(\"missing field `grid`\", line: 1, column: 2)"},
      {"trailing characters", EMPTY_PROBLEM + " x", R"(Error("trailing characters", line: 1, column: 24))"},
      {"byte-order mark", "\xEF\xBB\xBF" + EMPTY_PROBLEM, R"(Error("expected value", line: 1, column: 1))"},
      {"invalid UTF-8 inside a string", R"({"grid":[],"tasks":[],"x":")" + std::string("\xFF") + "\"}",
       "stream did not contain valid UTF-8"},
      {"invalid UTF-8 after a parse error", "{]\xC0", "stream did not contain valid UTF-8"},
      {"short robot array", R"({"grid":[["."]],"tasks":[{"robot":[0],"goal":[0,0]}]})",
       "task 0: member `robot` holds 1 number, but a cell needs two (row, column)"},
      {"short package array",
       R"({"grid":[["."]],"tasks":[{"robot":[0,0],"goal":[0,0]},{"robot":[0,0],"package":[],"goal":[0,0]}]})",
       "task 1: member `package` holds 0 numbers, but a cell needs two (row, column)"},
      {"short goal array", R"({"grid":[["."]],"tasks":[[[0,0],null,[7]]]})",
       "task 0: member `goal` holds 1 number, but a cell needs two (row, column)"},
      {"empty grid with tasks", R"({"grid":[],"tasks":[{"robot":[0,0],"goal":[0,0]}]})",
       "the grid has no rows, but there are tasks to plan on it"},
      {"ragged grid", R"({"grid":[[".","."],["."]],"tasks":[{"robot":[0,0],"goal":[0,0]}]})",
       "grid row 1 holds 1 cells, fewer than the 2 of row 0"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = run_with_input(c.input);
    EXPECT_EQ(result.exit_status, 101) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_NE(result.err.find(c.expected_description), std::string::npos) << c.name << ": " << result.err;
    // The first newline sits at the last index only if it is the sole one and ends the text. An
    // empty stream would compare equal too, as both sides become npos, but the search above fails
    // on it.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << c.name << ": one line expected";
  }
}

TEST(Process, ClosedStandardInputReadsAsEmpty) {
  ProcessOptions options;
  options.stdin_mode = StdinMode::Closed;
  const ProcessResult result = run_child(PUSHPLAN_BIN, options);
  EXPECT_EQ(result.exit_status, 101);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find(R"(Error("EOF while parsing a value", line: 1, column: 0))"), std::string::npos);
}

TEST(Process, ClosedStandardOutputSwallowsTheAnswer) {
  ProcessOptions options;
  options.input = EMPTY_PROBLEM;
  options.stdout_mode = StdoutMode::Closed;
  const ProcessResult result = run_child(PUSHPLAN_BIN, options);
  // Unlike a broken pipe or a full device, a descriptor closed from the start must count as
  // success.
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
}

TEST(Process, BrokenPipeIsAReportedFailureNotASignal) {
  ProcessOptions options;
  options.input = EMPTY_PROBLEM;
  options.stdout_mode = StdoutMode::BrokenPipe;
  const ProcessResult result = run_child(PUSHPLAN_BIN, options);
  // The default action of SIGPIPE would kill the child without a message. Signal 0 shows that it
  // outlived the failed write and could report error 32.
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 101);
  EXPECT_NE(result.err.find("failed printing to stdout: Broken pipe (os error 32)"), std::string::npos) << result.err;
}

TEST(Process, FullDeviceIsAReportedFailure) {
  ProcessOptions options;
  options.input = EMPTY_PROBLEM;
  options.stdout_mode = StdoutMode::File;
  // On Linux this device opens normally, and writes to it fail with error 28.
  options.stdout_file = "/dev/full";
  const ProcessResult result = run_child(PUSHPLAN_BIN, options);
  EXPECT_EQ(result.exit_status, 101);
  EXPECT_NE(result.err.find("failed printing to stdout: No space left on device (os error 28)"), std::string::npos)
      << result.err;
}

TEST(Process, InputInOneBytePiecesGivesTheSameOutput) {
  const std::string problem = read_file(std::string(PUSHPLAN_SOURCE_DIR) + "/examples/crossing.json");
  const ProcessResult whole = run_with_input(problem);
  ProcessOptions options;
  options.input = problem;
  options.feed_chunk = 1;
  const ProcessResult pieces = run_child(PUSHPLAN_BIN, options);
  // Statuses are checked too, because two runs that failed alike would also have equal output.
  EXPECT_EQ(whole.exit_status, 0);
  EXPECT_EQ(pieces.exit_status, 0);
  EXPECT_EQ(pieces.out, whole.out);
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime reserves far more address space than this limit allows, so only the plain build runs it.
TEST(Process, ExhaustedMemoryNamesTheSizeAndAborts) {
  ProcessOptions options;
  // The 64 MiB string alone exceeds the 48 MiB limit set below, so the input cannot be held in
  // memory whole.
  options.input = "{\"grid\":[],\"tasks\":[],\"x\":\"" + std::string(64 << 20, 'a') + "\"}";
  options.address_space_limit = 48l << 20;
  const ProcessResult result = run_child(PUSHPLAN_BIN, options);
  EXPECT_EQ(result.signal, SIGABRT);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("memory allocation of "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(" bytes failed"), std::string::npos) << result.err;
}
#endif

}  // namespace
