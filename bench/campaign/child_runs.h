// Runs the solver on each problem in a child process of its own, at most
// `jobs` children at a time. The parent reads every child's answer while the
// child runs, so an answer of any size never holds a child up, and stops a
// child with SIGKILL once its wall-clock limit has passed. Each problem's
// outcome is handed to `done` in the order of the problems.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "campaign/solver_call.h"

enum class ChildEnd {
  Answered,    // the solver's answer arrived whole
  TimedOut,    // stopped at the time limit
  Crashed,     // ended without a whole answer
  Unreadable,  // the problem file could not be read; no child ran
};

struct ChildOutcome {
  ChildEnd end = ChildEnd::Answered;
  SolverAnswer answer;         // for Answered
  std::string reason;          // for the others: "killed by signal 11 (Segmentation fault)" and the like
  double wall_seconds = 0;     // from the start of the child to its answer or its stop
  double peak_memory_mib = 0;  // the child's peak resident memory
};

struct ChildRunSettings {
  Solver solver = Solver::Exact;
  double timeout_seconds = 60;
  uint32_t jobs = 1;
};

using ChildDone = std::function<void(size_t index, const std::string& problem_text, ChildOutcome&& outcome)>;

void run_children(const std::vector<std::filesystem::path>& problems, const ChildRunSettings& settings,
                  const ChildDone& done);
