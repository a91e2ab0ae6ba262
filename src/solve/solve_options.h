// The command line of pushplan-solve, read by the rules of
// common/command_line.h: parse_options turns the arguments (after the program
// name) into SolveCommand, or into a one-line complaint about the first
// argument it cannot use, an option that does not apply to the chosen solver
// or to the chosen input included. Nothing is read or opened here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "scenario/benchmark_problem.h"

enum class SolverKind { Exact, Fleet, Optimal };

// exact, fleet or optimal: the name the command line and the statistics give it.
const char* solver_name(SolverKind solver);

struct SolveCommand {
  std::optional<std::string> input_path;  // standard input when none
  // Instead of a problem document: a benchmark map and scenario file, the
  // robots asked of the scenario (none: one per usable row) and the map's letters.
  std::optional<std::string> map_path;
  std::optional<std::string> scenario_path;
  std::optional<uint64_t> agents;
  MapLetters map_letters = MapLetters::Benchmark;
  std::optional<std::string> output_path;  // standard output when none
  SolverKind solver = SolverKind::Exact;
  std::optional<double> time_limit;          // seconds
  std::optional<uint64_t> budget;            // exact: examined nodes; fleet: orders tried
  std::optional<uint64_t> memory_limit_mib;  // none: default_memory_limit_mib()
  uint64_t seed = 0;
  std::optional<std::string> stats_path;
  bool improve = false;
  std::optional<uint64_t> iterations;        // with improve: groups of robots replanned at most
  std::optional<std::string> progress_path;  // with improve: the best sum of costs over time, as CSV
  std::optional<double> suboptimality;  // optimal only: at most this times the lowest sum of costs
  bool quiet = false;
  bool help = false;
};

// The memory limit when none is given: half of the machine's memory, so that
// a search that grows without end stops with an answer long before the
// system would have to end the process.
uint64_t default_memory_limit_mib();

struct OptionsError {
  std::string message;
};

std::variant<SolveCommand, OptionsError> parse_options(const std::vector<std::string>& arguments);

std::string usage_text();
