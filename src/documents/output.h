// The output document: write_output renders {"results":null} or
// {"results":{"0":[[[r,c],[pr,pc]],...],...}} compactly, without a trailing
// line break, entries in the order they are held (ascending robot number).
// It cannot fail.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using CellPair = std::array<int32_t, 2>;
using StepPair = std::array<CellPair, 2>;  // robot cell, then package cell

struct ResultEntry {
  std::string key;  // decimal robot number
  std::vector<StepPair> steps;
};

struct Output {
  std::optional<std::vector<ResultEntry>> results;  // none when there is no joint plan
};

std::string write_output(const Output& output);
