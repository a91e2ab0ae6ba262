// One pushplan-solve run without the streams: the problem's bytes in, the
// answer document, the exit status, the no-plan line and the statistics row
// out (all but its instance and peak memory, which belong to the process). The exact solver with its defaults gives
// pushplan's document byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "checker/stats_row.h"
#include "pushplan/solve.h"
#include "solve/solve_options.h"
#include "toolkit/command_line.h"

inline constexpr int EXIT_PLAN = 0;
inline constexpr int EXIT_NO_PLAN = 1;
inline constexpr int EXIT_BAD_INPUT = 3;
inline constexpr int EXIT_MEMORY_LIMIT = 4;
// A solver's plan that failed the plan check: a fault of this program, never an answer.
inline constexpr int EXIT_SOLVER_FAULT = 70;

struct SolveResult {
  int exit_status = EXIT_PLAN;
  std::string document;    // the answer document without its line feed; empty for bad input
  std::string diagnostic;  // the line for standard error, with its line feed, or empty
  StatsRow row;
  std::string progress_csv;  // for --progress-file: the header and a line per cheaper plan
};

// The progress line for a search `seconds` into its run, with its line feed;
// its sums are sums of costs, as in the statistics row.
std::string progress_line(double seconds, const pushplan::Progress& now);

// The progress file of an improving run: "seconds,iteration,best_sum_of_costs", then a line for the
// first plan and one for each cheaper one, seconds with 3 decimals.
std::string improvement_csv(const std::vector<pushplan::ImprovementPoint>& points, uint64_t robots);

// Which lower bounds a run works out after its answer: none, the sum of the
// robots' own shortest plans alone (one more search a robot), or that and
// the pairs' bound beside it (which plans colliding pairs and groups
// together, seconds on large fleets).
enum class BoundsWanted { None, Lone, LoneAndPairs };

// `progress` receives a progress line now and then for long runs, when set.
SolveResult solve_document(std::string_view input_bytes, const SolveCommand& options, BoundsWanted bounds,
                           const std::function<void(const std::string&)>& progress);
