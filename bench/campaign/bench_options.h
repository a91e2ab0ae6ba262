// The bench's command line, read by the rules of common/command_line.h:
// parse_bench_arguments turns the arguments after the program name into the
// options, or into the one-line reason they are refused. It only reads the
// text; whether the paths exist is checked later.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "campaign/solver_call.h"
#include "toolkit/command_line.h"

inline constexpr const char* BENCH_HELP =
    "usage: pushplan_bench SUITE_DIR [--expected DIR] [--timeout SECONDS] [--filter TEXT] [--csv FILE] [--jobs N]\n"
    "                      [--solver exact|fleet]\n"
    "\n"
    "Runs every problem of SUITE_DIR through the solver (exact by default), one child process each,\n"
    "and prints a row per problem and the totals; --csv writes the statistics rows of pushplan-solve\n"
    "--stats to FILE. An option is given at most once, as --name VALUE or --name=VALUE.\n"
    "\n"
    "Exit status: 0 every output as expected, 1 an output differs from its expected bytes or a child\n"
    "ends in an error or a crash, 2 bad arguments, a folder or csv file that cannot be used, 4 out of\n"
    "memory.\n";

struct BenchOptions {
  std::string suite;
  std::string expected;  // empty: the suite's sibling folder in `expected/`, when it exists
  double timeout_seconds = 60;
  std::string filter;  // only problems whose file name holds this text
  std::string csv;     // empty: no csv file
  uint32_t jobs = 1;
  Solver solver = Solver::Exact;
};

std::variant<BenchOptions, HelpWanted, std::string> parse_bench_arguments(const std::vector<std::string>& args);
