// pushplan-check on real plans: every plan the planner makes for the small
// suite is valid, and on the expected outputs and on plans broken on purpose
// the checker and the benchmark kit's validator agree.
#include <algorithm>
#include <filesystem>

#include "checker/plan_reader.h"
#include "documents/output.h"
#include "model/random.h"
#include "support/suite_problems.h"
#include "tools/tool_fixture.h"

namespace fs = std::filesystem;

namespace {

const fs::path BENCH = fs::path(PUSHPLAN_SHARED_DIR) / "bench";

int validator_status(const std::string& problem, const std::string& plan) {
  ProcessOptions options;
  options.arguments = {(BENCH / "tools/validate_plan.py").string(), problem, plan};
  return run_child(PYTHON3, options).exit_status;
}

class CheckSuite : public ToolTest {};

TEST_F(CheckSuite, EveryPlanThePlannerMakesForTheSmallSuiteIsValid) {
  const auto problems = suite_problems("small");
  ASSERT_FALSE(problems.empty());
  int checked = 0;
  for (const auto& problem : problems) {
    const std::string name = problem.stem().string();
    ProcessOptions planner;
    planner.input = read_file(problem.string());
    const ProcessResult planned = run_child(PUSHPLAN_BIN, planner);
    ASSERT_EQ(planned.exit_status, 0) << name << ": " << planned.err;
    const std::string plan = write(name + ".out", planned.out);
    const ProcessResult verdict = run_tool("check", {problem.string(), plan});
    if (planned.out == "{\"results\":null}\n") {
      EXPECT_EQ(verdict.exit_status, 3) << name;
      continue;
    }
    EXPECT_EQ(verdict.exit_status, 0) << name << ": " << verdict.out << verdict.err;
    EXPECT_TRUE(verdict.out.starts_with("valid: ")) << name << ": " << verdict.out;
    // A sample is also run through the validator, which must agree.
    if (checked++ % 8 == 0) {
      EXPECT_EQ(validator_status(problem.string(), plan), 0) << name;
    }
  }
}

TEST_F(CheckSuite, AgreesWithTheValidatorOnTheExpectedOutputs) {
  for (const std::string suite : {"small", "medium", "stress"}) {
    for (const auto& problem : suite_problems(suite)) {
      const fs::path expected = BENCH / "expected" / suite / (problem.stem().string() + ".out");
      if (!fs::exists(expected)) continue;
      const ProcessResult verdict = run_tool("check", {problem.string(), expected.string()});
      EXPECT_EQ(verdict.exit_status, validator_status(problem.string(), expected.string()))
          << expected << ": " << verdict.out << verdict.err;
    }
  }
}

// Breaks a plan in one of several ways: a moved robot or package cell, a
// dropped tail, a repeated step, a copied path, an extra step at the end.
void break_plan(std::vector<ResultEntry>& entries, SplitMix64& random) {
  ResultEntry& entry = entries[random.below(entries.size())];
  auto& steps = entry.steps;
  const size_t at = random.below(steps.size());
  const int32_t nudge = random.below(2) == 0 ? -1 : 1;
  switch (random.below(6)) {
    case 0: steps[at][0][random.below(2)] += nudge; break;
    case 1: steps[at][1][random.below(2)] += nudge; break;
    case 2: steps.resize(std::max<size_t>(at, 1)); break;
    case 3: steps.insert(steps.begin() + static_cast<long>(at), steps[at]); break;
    case 4: steps = entries[random.below(entries.size())].steps; break;
    default:
      steps.push_back(steps.back());
      steps.back()[0][0] += nudge;
      break;
  }
}

TEST_F(CheckSuite, AgreesWithTheValidatorOnBrokenPlans) {
  std::vector<std::pair<fs::path, std::vector<ResultEntry>>> plans;
  for (const std::string suite : {"small", "medium"}) {
    for (const auto& problem : suite_problems(suite)) {
      const fs::path expected = BENCH / "expected" / suite / (problem.stem().string() + ".out");
      if (!fs::exists(expected)) continue;
      auto read = read_plan(read_file(expected.string()));
      ASSERT_TRUE(std::holds_alternative<Output>(read)) << expected;
      auto& results = std::get<Output>(read).results;
      if (results && !results->empty()) plans.emplace_back(problem, std::move(*results));
    }
  }
  ASSERT_FALSE(plans.empty());
  // Seeded, so that the broken plans are the same on every run.
  SplitMix64 random{2024};
  int invalid = 0;
  for (int round = 0; round < 120; ++round) {
    auto [problem, entries] = plans[random.below(plans.size())];
    break_plan(entries, random);
    const std::string plan = write("broken.out", write_output(Output{entries}));
    const ProcessResult verdict = run_tool("check", {problem.string(), plan});
    const int expected = validator_status(problem.string(), plan);
    EXPECT_EQ(verdict.exit_status, expected) << problem << "\n" << write_output(Output{entries}) << "\n" << verdict.out;
    if (verdict.exit_status == 1) {
      ++invalid;
      EXPECT_TRUE(verdict.out.starts_with("invalid: ")) << verdict.out;
    }
  }
  // Most breaks must break something, or the agreement says little.
  EXPECT_GT(invalid, 80);
}

}  // namespace
