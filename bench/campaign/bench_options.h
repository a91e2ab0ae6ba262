// The bench's command line: parse_bench_arguments turns the arguments after
// the program name into the options, or into the one-line reason they are
// refused. It only reads the text; whether the paths exist is checked later.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "campaign/solver_call.h"

inline constexpr const char* BENCH_USAGE =
    "usage: pushplan_bench SUITE_DIR [--expected DIR] [--timeout SECONDS] [--filter TEXT] [--csv FILE] [--jobs N] "
    "[--solver exact]";

struct BenchOptions {
  std::string suite;
  std::string expected;  // empty: the suite's sibling folder in `expected/`, when it exists
  double timeout_seconds = 60;
  std::string filter;  // only problems whose file name holds this text
  std::string csv;     // empty: no csv file
  uint32_t jobs = 1;
  Solver solver = Solver::Exact;
};

struct HelpWanted {};

std::variant<BenchOptions, HelpWanted, std::string> parse_bench_arguments(const std::vector<std::string>& args);
