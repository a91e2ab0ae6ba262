// The problem files of one benchmark suite in the shared folder, sorted by
// name so every test walks them in the same order on every machine.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

inline std::vector<std::filesystem::path> suite_problems(const std::string& suite) {
  std::vector<std::filesystem::path> problems;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(PUSHPLAN_SHARED_DIR) / "bench/suites" / suite))
    if (entry.path().extension() == ".json") problems.push_back(entry.path());
  std::sort(problems.begin(), problems.end());
  return problems;
}
