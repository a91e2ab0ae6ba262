// The shipped examples give their documented outputs through the executable.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/process_runner.h"

namespace fs = std::filesystem;

// Runs the executable on each .json file in the examples directory and compares its standard
// output with the .out file of the same stem, which must exist.
TEST(Examples, EachExampleGivesItsExpectedOutput) {
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(PUSHPLAN_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".json") continue;
    fs::path expected = entry.path();
    expected.replace_extension(".out");
    ASSERT_TRUE(fs::exists(expected)) << expected;
    ProcessOptions options;
    options.input = read_file(entry.path().string());
    const ProcessResult result = run_child(PUSHPLAN_BIN, options);
    EXPECT_EQ(result.exit_status, 0) << entry.path();
    EXPECT_EQ(result.out, read_file(expected.string())) << entry.path();
    ++checked;
  }
  // With no .json files the loop would check nothing and pass.
  EXPECT_GE(checked, 4);
}
