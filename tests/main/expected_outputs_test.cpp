// The planner's bytes against the independently computed expected outputs
// of the medium, large and stress suites (the small suite has its own test).
// Only the instances that are cheap to plan run: those whose push-expansion
// count in the expected folder's index, counted by the slow program that
// computed the expected files, is at most MAX_PUSH_EXPANSIONS, so that the
// test stays quick in every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "main/run.h"
#include "support/process_runner.h"

namespace fs = std::filesystem;

namespace {

const fs::path BENCH = fs::path(PUSHPLAN_SHARED_DIR) / "bench";
constexpr long long MAX_PUSH_EXPANSIONS = 3000000;

struct Instance {
  std::string suite;
  std::string name;
};

std::vector<Instance> indexed_instances() {
  std::ifstream index(BENCH / "expected/INDEX.tsv");
  std::vector<Instance> instances;
  std::string line;
  std::getline(index, line);  // header
  while (std::getline(index, line)) {
    std::istringstream fields(line);
    std::string suite, name, outcome, examined, push_expansions;
    fields >> suite >> name >> outcome >> examined >> push_expansions;
    if (suite == "small" || std::stoll(push_expansions) > MAX_PUSH_EXPANSIONS) continue;
    if (fs::exists(BENCH / "expected" / suite / (name + ".out"))) instances.push_back({suite, name});
  }
  return instances;
}

TEST(ExpectedOutputs, LargerSuitesGiveTheExpectedBytes) {
  const auto instances = indexed_instances();
  ASSERT_GT(instances.size(), 20u);
  for (const auto& instance : instances) {
    const std::string problem = read_file((BENCH / "suites" / instance.suite / (instance.name + ".json")).string());
    const auto outcome = run_document(problem);
    ASSERT_TRUE(std::holds_alternative<std::string>(outcome)) << instance.name;
    EXPECT_EQ(std::get<std::string>(outcome) + "\n",
              read_file((BENCH / "expected" / instance.suite / (instance.name + ".out")).string()))
        << instance.suite << "/" << instance.name;
  }
}

}  // namespace
