// The check of an executed lifelong log against its competition problem,
// step by step and written from the rules alone: robots start on their start
// cells; each step every robot waits or steps to a free neighbouring cell, a
// package moves only when its robot steps onto it, one cell further the same
// way onto a free cell; no two bodies (robots, packages) share a cell or swap
// cells; tasks are revealed in file order, as many open at a time as the
// problem says; a package appears on its task's first cell, free at that
// step, only after its task was given to its robot; it is delivered on its
// last cell after passing the errands between in order and is gone the next
// step; a skipped task is one no pushes can do. The answer is the log's
// figures or the first broken rule as one sentence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "documents/competition.h"

struct LogEvent {
  int64_t step = 0;
  std::string kind;
  int32_t task = -1;
  int32_t robot = -1;
};

struct LifelongLogDocument {
  int32_t height = 0;
  int32_t width = 0;
  size_t robots = 0;
  std::vector<std::vector<int32_t>> steps;  // per step: robot cell, package cell (-1 none) of each robot
  std::vector<LogEvent> events;
  int64_t tasks_finished = -1;  // the figures the log claims, -1 when absent
  int64_t tasks_skipped = -1;
};

std::variant<LifelongLogDocument, std::string> read_lifelong_log(std::string_view text);

struct LogSummary {
  size_t steps = 0;  // executed steps
  uint64_t finished = 0;
  uint64_t skipped = 0;
};

std::variant<LogSummary, std::string> check_lifelong_log(const CompetitionProblem& problem,
                                                         const LifelongLogDocument& log);
