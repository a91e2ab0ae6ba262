// pushplan-solve's limits as a user meets them: a memory limit reached is a
// no-plan answer with its own exit status and a statistics row; a time limit
// too long for the clock means no limit; bad starts and limits that cannot be
// are refused in one line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/process_runner.h"

namespace fs = std::filesystem;

namespace {

// Runs the built pushplan-solve as a child process and compares what it returns and prints with
// exact expected text. The first test goes through a table of limits and arguments, feeding each
// problem on standard input; the second reads back the statistics row of a run stopped by its
// memory limit. Both go through solve, which hands the arguments and input to run_child.
const fs::path SOURCE = PUSHPLAN_SOURCE_DIR;
const std::string SOLVE = std::string(PUSHPLAN_TOOLS_DIR) + "/pushplan-solve";

ProcessResult solve(const std::vector<std::string>& arguments, const std::string& input) {
  ProcessOptions options;
  options.arguments = arguments;
  options.input = input;
  return run_child(SOLVE, options);
}

TEST(SolveLimits, ExitStatusesAndLinesOfTheLimits) {
  const std::string crossing = read_file((SOURCE / "examples/crossing.json").string());
  const std::string crossing_plan = read_file((SOURCE / "examples/crossing.out").string());
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    int status;
    std::string out;
    std::string err;
  };
  // Status 4 still prints the no-plan document, while statuses 2 and 3 leave standard output
  // empty. The time limit 18446744073709551616 is 2 to the power 64, one more than an unsigned
  // 64-bit number holds, and must still give the ordinary crossing plan.
  const Case cases[] = {
      {"memory limit reached, exact",
       {"--memory-limit", "1", "--quiet"},
       crossing,
       4,
       "{\"results\":null}\n",
       "pushplan-solve: no plan: the memory limit of 1 MiB was reached\n"},
      {"memory limit reached, fleet",
       {"--memory-limit", "1", "--solver", "fleet"},
       crossing,
       4,
       "{\"results\":null}\n",
       "pushplan-solve: no plan: the memory limit of 1 MiB was reached\n"},
      {"huge time limit", {"--time-limit", "1e300"}, crossing, 0, crossing_plan, ""},
      {"time limit past the clock", {"--time-limit", "18446744073709551616"}, crossing, 0, crossing_plan, ""},
      {"zero memory limit",
       {"--memory-limit", "0"},
       crossing,
       2,
       "",
       "pushplan-solve: --memory-limit needs a whole number of MiB from 1 to 18446744073709551615, not '0' (see "
       "pushplan-solve --help)\n"},
      {"empty output name",
       {"-o", ""},
       crossing,
       2,
       "",
       "pushplan-solve: -o needs a file name, not an empty one (see pushplan-solve --help)\n"},
      {"robot in a wall",
       {"--solver", "fleet"},
       R"({"grid":[["#",".","."]],"tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,2]}]})",
       3,
       "",
       "pushplan-solve: robot 0 starts on the blocked cell (0, 0)\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = solve(c.arguments, c.input);
    // EXPECT, not ASSERT, so that one failing case does not hide those after it.
    EXPECT_EQ(result.exit_status, c.status) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
  }
}

TEST(SolveLimits, AMemoryLimitReachedStillWritesItsStatisticsRow) {
  const fs::path stats = fs::temp_directory_path() / ("pushplan-limits-" + std::to_string(::getpid()) + ".csv");
  // Runs append to a statistics file, so a row left under the same process number could satisfy
  // the search below.
  fs::remove(stats);
  const std::string crossing = read_file((SOURCE / "examples/crossing.json").string());
  const ProcessResult result = solve({"--memory-limit", "1", "--stats", stats.string()}, crossing);
  EXPECT_EQ(result.exit_status, 4);
  const std::string rows = read_file(stats.string());
  // The text is already in rows, so the file can go before the check that may fail.
  fs::remove(stats);
  // The comma in front ties the outcome to the start of its column, and the one behind ties the
  // reason to the end of its own.
  EXPECT_NE(rows.find(",no plan,the memory limit of 1 MiB was reached,"), std::string::npos) << rows;
}

}  // namespace
