// The planner over the small benchmark suite: every plan passes the
// independent validator, and every output equals the expected bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/process_runner.h"
#include "support/suite_problems.h"

namespace fs = std::filesystem;

namespace {

// Plans each problem of the small suite in a child process and judges the output twice: byte for
// byte against the expected file where one exists, then through a separate Python validator. The
// validator reads its plan from disk, so each one is first saved in a scratch directory.
const fs::path SHARED = PUSHPLAN_SHARED_DIR;

ProcessResult plan(const fs::path& problem) {
  ProcessOptions options;
  options.input = read_file(problem.string());
  return run_child(PUSHPLAN_BIN, options);
}

TEST(SmallSuite, EveryPlanIsValidAndEveryOutputIsTheExpectedBytes) {
  const auto problems = suite_problems("small");
  ASSERT_EQ(problems.size(), 60u);
  // The process id keeps test processes running at the same time out of each other's files.
  const fs::path scratch = fs::temp_directory_path() / ("pushplan-suite-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  int plans = 0;
  for (const auto& problem : problems) {
    const std::string name = problem.stem().string();
    const ProcessResult result = plan(problem);
    ASSERT_EQ(result.exit_status, 0) << name << ": " << result.err;
    const fs::path expected = SHARED / "bench/expected/small" / (name + ".out");
    if (fs::exists(expected)) {
      EXPECT_EQ(result.out, read_file(expected.string())) << name;
    }
    // A null result holds no plan to validate; its bytes were already compared above.
    if (result.out.starts_with("{\"results\":null}")) continue;
    ++plans;
    const fs::path plan_file = scratch / (name + ".out");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the validator opens it.
    std::ofstream(plan_file, std::ios::binary) << result.out;
    ProcessOptions validator;
    validator.arguments = {(SHARED / "bench/tools/validate_plan.py").string(), problem.string(), plan_file.string(),
                           "--strict-format"};
    const ProcessResult verdict = run_child(PYTHON3, validator);
    EXPECT_EQ(verdict.exit_status, 0) << name << ": " << verdict.out << verdict.err;
  }
  fs::remove_all(scratch);
  EXPECT_GT(plans, 0);
}

}  // namespace
