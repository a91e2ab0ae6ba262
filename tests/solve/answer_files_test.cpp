// pushplan-solve's outputs are never torn: a run that is killed or fails
// leaves the earlier answer file as it was or the new one whole, and no
// temporary file; a reader of standard output gets the whole document or
// nothing; runs sharing a statistics file each add one whole row under one
// header; paths that cannot be written fail before the problem is read; and
// exhausted memory is one line and exit status 4.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/process_runner.h"
#include "tools/running_child.h"

namespace fs = std::filesystem;

namespace {

const std::string SOLVE = std::string(PUSHPLAN_TOOLS_DIR) + "/pushplan-solve";
const std::string EASY = R"({"grid":[[".",".","."]],"tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,2]}]})";
const std::string HEADER =
    "instance,solver,robots,outcome,reason,wall_seconds,peak_memory_mib,nodes,expansions,sum_of_costs,"
    "sum_of_path_lengths,makespan,lower_bound,expected,first_sum_of_costs,best_seconds,neighbourhoods,accepted,"
    "lower_bound_pairs";

// `rows` robots, each pushing its package along a corridor of its own from
// one end to the other: no two robots meet, and every path is `length` steps,
// so the answer is large (about 22 bytes a step) and found at once.
std::string corridors(int rows, int length) {
  std::string grid = "{\"grid\":[", tasks = "\"tasks\":[";
  for (int row = 0; row < 2 * rows; ++row) {
    const char* const cell = row % 2 == 0 ? "\".\"" : "\"#\"";
    grid += row == 0 ? "[" : ",[";
    for (int column = 0; column < length; ++column) {
      if (column > 0) grid += ',';
      grid += cell;
    }
    grid += "]";
  }
  const std::string last = std::to_string(length - 1);
  for (int robot = 0; robot < rows; ++robot) {
    const std::string row = std::to_string(2 * robot);
    if (robot > 0) tasks += ',';
    for (const std::string& part :
         {"{\"robot\":[" + row, ",0],\"package\":[" + row, ",1],\"goal\":[" + row, "," + last + "]}"})
      tasks += part;
  }
  return grid + "]," + tasks + "]}";
}

class AnswerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    scratch_ = fs::temp_directory_path() / ("pushplan-answer-files-" + std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(scratch_);
    fs::create_directories(scratch_ / "out");
  }
  void TearDown() override { fs::remove_all(scratch_); }

  // Inputs live beside the folder the outputs go to, which holds nothing else.
  std::string input(const std::string& name, const std::string& text) const {
    std::ofstream(scratch_ / name, std::ios::binary) << text;
    return (scratch_ / name).string();
  }
  fs::path out(const std::string& name) const { return scratch_ / "out" / name; }
  std::vector<std::string> outputs() const { return folder_entries(scratch_ / "out"); }
  // True once the run's temporary file shows in the output folder beside `kept` entries.
  bool wait_for_temporary(size_t kept) const {
    return wait_until([&] { return outputs().size() > kept; });
  }

  fs::path scratch_;
};

ProcessResult solve(const std::vector<std::string>& arguments, const std::string& input = "") {
  ProcessOptions options;
  options.arguments = arguments;
  options.input = input;
  return run_child(SOLVE, options);
}

TEST_F(AnswerFiles, ASignalWhileTheProblemIsReadLeavesTheEarlierAnswer) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    const fs::path answer = out("answer.json");
    std::ofstream(answer, std::ios::binary) << "the earlier answer\n";
    RunningChild child = start_child(SOLVE, {"-o", answer.string()});
    // The temporary file is made before the problem is read, and the input is still open.
    ASSERT_TRUE(wait_for_temporary(1)) << strsignal(signal_number);
    write_input(child, EASY.substr(0, 10));
    ::kill(child.pid, signal_number);
    const ProcessResult result = finish_child(child);
    EXPECT_EQ(result.signal, signal_number) << result.err;
    EXPECT_EQ(read_file(answer.string()), "the earlier answer\n") << strsignal(signal_number);
    EXPECT_EQ(outputs(), std::vector<std::string>{"answer.json"}) << strsignal(signal_number);
  }
}

TEST_F(AnswerFiles, ASignalDuringTheRunLeavesTheEarlierAnswerOrTheWholeNewOne) {
  const std::string problem = input("corridors.json", corridors(60, 2000));
  const ProcessResult reference = solve({"-i", problem});
  ASSERT_EQ(reference.exit_status, 0) << reference.err;
  ASSERT_GT(reference.out.size(), 2u << 20);
  // At once when the temporary file appears (the run is reading or solving),
  // or once its bytes are being written, when the signal must wait for the
  // whole answer.
  for (const bool once_writing : {false, true, false, true}) {
    const fs::path answer = out("answer.json");
    std::ofstream(answer, std::ios::binary) << "the earlier answer\n";
    RunningChild child = start_child(SOLVE, {"-i", problem, "-o", answer.string()});
    ASSERT_TRUE(wait_for_temporary(1));
    bool written = false;
    if (once_writing) {
      ASSERT_TRUE(wait_until([&] {
        for (const std::string& name : outputs()) {
          std::error_code error;
          if (name != "answer.json" && fs::file_size(out(name), error) > 0 && !error) return true;
        }
        return outputs().size() == 1;
      }));
      written = true;
    }
    ::kill(child.pid, SIGTERM);
    const ProcessResult result = finish_child(child);
    const std::string left = read_file(answer.string());
    EXPECT_TRUE(left == reference.out || (!written && left == "the earlier answer\n"))
        << left.size() << " bytes left, " << result.err;
    EXPECT_TRUE(result.signal == SIGTERM || result.exit_status == 0) << result.err;
    EXPECT_EQ(outputs(), std::vector<std::string>{"answer.json"});
  }
}

TEST_F(AnswerFiles, AStalledReaderOfStandardOutputGetsTheWholeAnswerOrNothing) {
  const std::string problem = corridors(30, 1000);
  const ProcessResult reference = solve({}, problem);
  ASSERT_EQ(reference.exit_status, 0) << reference.err;
  // More than a pipe holds, so the run is stalled in the middle of its answer.
  ASSERT_GT(reference.out.size(), 256u << 10);

  RunningChild before = start_child(SOLVE, {});
  write_input(before, problem.substr(0, problem.size() / 2));
  ::kill(before.pid, SIGTERM);
  const ProcessResult nothing = finish_child(before);
  EXPECT_EQ(nothing.signal, SIGTERM) << nothing.err;
  EXPECT_EQ(nothing.out, "");

  RunningChild stalled = start_child(SOLVE, {});
  write_input(stalled, problem);
  close_input(stalled);
  ASSERT_TRUE(wait_for_output(stalled));
  ::kill(stalled.pid, SIGTERM);
  const ProcessResult whole = finish_child(stalled);
  // The signal waited for the answer, and then ended the run.
  EXPECT_EQ(whole.signal, SIGTERM) << whole.err;
  EXPECT_EQ(whole.out.size(), reference.out.size());
  EXPECT_TRUE(whole.out == reference.out);
}

TEST_F(AnswerFiles, AFailedRunLeavesTheEarlierAnswer) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    int status;
  };
  const Case cases[] = {
      {"bad input", {}, "{", 3},
      {"statistics that cannot be written", {"--stats", (scratch_ / "gone" / "stats.csv").string()}, EASY, 101},
  };
  for (const Case& c : cases) {
    const fs::path answer = out("answer.json");
    std::ofstream(answer, std::ios::binary) << "the earlier answer\n";
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-o", answer.string()});
    const ProcessResult result = solve(arguments, c.input);
    EXPECT_EQ(result.exit_status, c.status) << c.name << ": " << result.err;
    EXPECT_EQ(read_file(answer.string()), "the earlier answer\n") << c.name;
    EXPECT_EQ(outputs(), std::vector<std::string>{"answer.json"}) << c.name;
  }
  const ProcessResult replaced = solve({"-o", out("answer.json").string()}, EASY);
  EXPECT_EQ(replaced.exit_status, 0) << replaced.err;
  EXPECT_EQ(read_file(out("answer.json").string()), solve({}, EASY).out);
  EXPECT_EQ(outputs(), std::vector<std::string>{"answer.json"});
}

TEST_F(AnswerFiles, PathsThatCannotBeWrittenFailBeforeTheProblemIsRead) {
  const std::string missing = (scratch_ / "missing" / "x.json").string();
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"-o", missing}, 101, "pushplan-solve: cannot create " + missing + ": No such file or directory\n"},
      {{"-o", (scratch_ / "out").string()},
       101,
       "pushplan-solve: cannot create " + (scratch_ / "out").string() + ": Is a directory\n"},
      {{"--stats", missing},
       101,
       "pushplan-solve: cannot write statistics to " + missing + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    // The input stays open until the run has spoken or ended: a run that
    // read its problem first would still be waiting for it.
    RunningChild child = start_child(SOLVE, c.arguments);
    pollfd spoke{child.error, POLLIN, 0};
    EXPECT_EQ(::poll(&spoke, 1, 60000), 1) << "waited for its input: " << c.err;
    const ProcessResult result = finish_child(child);
    EXPECT_EQ(result.exit_status, c.status) << c.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "") << c.err;
  }
  EXPECT_EQ(outputs(), std::vector<std::string>{});
}

TEST_F(AnswerFiles, RunsStartingTogetherAppendWholeRowsUnderOneHeader) {
  for (int round = 0; round < 25; ++round) {
    const fs::path stats = out("stats-" + std::to_string(round) + ".csv");
    // Every run waits for its input; then all go at once.
    std::vector<RunningChild> runs;
    for (int k = 0; k < 8; ++k) runs.push_back(start_child(SOLVE, {"--stats", stats.string(), "--quiet"}));
    for (RunningChild& run : runs) write_input(run, EASY);
    for (RunningChild& run : runs) close_input(run);
    for (RunningChild& run : runs) EXPECT_EQ(finish_child(run).exit_status, 0);

    std::istringstream lines(read_file(stats.string()));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, HEADER) << "round " << round;
    int rows = 0;
    for (; std::getline(lines, line); ++rows) {
      EXPECT_TRUE(line.starts_with("-,exact,1,plan,,")) << line;
      EXPECT_EQ(std::count(line.begin(), line.end(), ','), 18) << line;
    }
    EXPECT_EQ(rows, 8) << "round " << round;
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime reserves far more address space than these limits allow, so only the plain build runs it.
TEST_F(AnswerFiles, ExhaustedMemoryIsOneLineAndExitStatusFour) {
  const fs::path answer = out("answer.json");
  const fs::path stats = out("stats.csv");
  std::ofstream(answer, std::ios::binary) << "the earlier answer\n";
  RunningChild child =
      start_child(SOLVE, {"-i", "/dev/zero", "-o", answer.string(), "--stats", stats.string()}, 256l << 20);
  const ProcessResult result = finish_child(child);
  EXPECT_EQ(result.exit_status, 4) << result.signal;
  EXPECT_EQ(result.err, "pushplan-solve: out of memory while reading the problem\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(read_file(answer.string()), "the earlier answer\n");
  const std::string rows = read_file(stats.string());
  EXPECT_TRUE(rows.starts_with(HEADER + "\nzero,exact,,out of memory,reading the problem,")) << rows;
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 2) << rows;
  EXPECT_EQ(outputs(), (std::vector<std::string>{"answer.json", "stats.csv"}));
}
#endif

}  // namespace
