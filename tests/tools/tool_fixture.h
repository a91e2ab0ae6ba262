// Running the built companion tools on files written into a scratch folder
// that lives as long as the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/process_runner.h"

inline std::string tool_path(const std::string& name) { return std::string(PUSHPLAN_TOOLS_DIR) + "/pushplan-" + name; }

inline ProcessResult run_tool(const std::string& name, const std::vector<std::string>& arguments,
                              const std::string& input = "") {
  ProcessOptions options;
  options.arguments = arguments;
  options.input = input;
  return run_child(tool_path(name), options);
}

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    scratch_ = std::filesystem::temp_directory_path() /
               ("pushplan-tools-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    std::filesystem::remove_all(scratch_);
    std::filesystem::create_directories(scratch_);
  }
  void TearDown() override { std::filesystem::remove_all(scratch_); }

  // Writes `text` to a file of the scratch folder and returns its path.
  std::string write(const std::string& name, const std::string& text) const {
    const auto path = scratch_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  std::string path(const std::string& name) const { return (scratch_ / name).string(); }

 private:
  std::filesystem::path scratch_;
};
