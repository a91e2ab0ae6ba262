// The problem of a pushplan-solve run given --map FILE.map --scen FILE.scen:
// the two files read and made into the problem document that pushplan-import
// writes for them (one piece of code makes both), so that the run plans it as
// if it were read from a file; and the instance name of a run's statistics
// row, for either kind of input.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "solve/solve_options.h"

struct BenchmarkInput {
  std::string document;
  std::string skipped;  // the line about scenario rows left out on the way, or empty
};

struct BenchmarkInputRefusal {
  std::string reason;       // one line, without the program's name
  bool unreadable = false;  // a file that cannot be read, rather than one whose content is refused
};

// options.map_path and options.scenario_path are given.
std::variant<BenchmarkInput, BenchmarkInputRefusal> benchmark_input(const SolveCommand& options);

// The problem file's name without its folder and ".json" (instance_name), or
// the scenario's file name and its robots, "random-32-32-10-random-1.scen:20":
// --agents K, otherwise `robots` when known (not 0).
std::string run_instance_name(const SolveCommand& options, uint64_t robots);
