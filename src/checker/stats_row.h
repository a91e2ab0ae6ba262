// The statistics row of one solved problem, the same for every program that
// writes one (pushplan-solve --stats, pushplan_bench --csv) and for Python's
// statistics: the columns in one order, times in seconds, memory in MiB, the
// cost figures of checker/figures.h, and the instance named by its file name
// without the folder and ".json". A figure that is not known stays empty. A
// field holding a comma, a quote or a line break (\r or \n) is quoted, its
// quotes doubled, as RFC 4180 writes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "checker/figures.h"

struct StatsRow {
  std::string instance;
  std::string solver;  // exact or fleet
  std::optional<uint64_t> robots;
  // plan, no plan, bad input, out of memory, solver fault; the bench adds
  // timeout, crash and error for a child that gave no answer
  std::string outcome;
  std::string reason;  // empty for a plan
  double wall_seconds = 0;
  std::optional<double> peak_memory_mib;  // the process's peak resident memory
  std::optional<uint64_t> nodes;          // exact: constraint sets examined; fleet: orders tried
  std::optional<uint64_t> expansions;     // low-level states expanded
  std::optional<PlanFigures> plan;        // sum of costs, sum of path lengths, makespan
  std::optional<uint64_t> lower_bound;    // of the sum of costs
  std::string expected;                   // the bench's comparison with the expected bytes: equal, different
  // fleet with improve: the first plan's sum of costs, when the best plan was
  // found (seconds into the solve), groups of robots replanned and kept
  std::optional<uint64_t> first_sum_of_costs;
  std::optional<double> best_seconds;
  std::optional<uint64_t> neighbourhoods;
  std::optional<uint64_t> accepted;
  // of the sum of costs, counting pairs of robots whose own shortest paths collide
  std::optional<uint64_t> lower_bound_pairs;
};

// The column names in order, without a line feed; Python's statistics keys
// are the same names.
inline constexpr const char* STATS_COLUMNS[] = {"instance",
                                                "solver",
                                                "robots",
                                                "outcome",
                                                "reason",
                                                "wall_seconds",
                                                "peak_memory_mib",
                                                "nodes",
                                                "expansions",
                                                "sum_of_costs",
                                                "sum_of_path_lengths",
                                                "makespan",
                                                "lower_bound",
                                                "expected",
                                                "first_sum_of_costs",
                                                "best_seconds",
                                                "neighbourhoods",
                                                "accepted",
                                                "lower_bound_pairs"};

// The header line and a row, each with its line feed.
std::string stats_header();
std::string stats_row_text(const StatsRow& row);

// "-" for standard input (no path, or "-"); otherwise the file name without
// its folder and without a final ".json".
std::string instance_name(std::string_view path);

// Peak resident memory as getrusage gives it (KiB) in the row's unit.
double mib_of_kib(uint64_t kib);
