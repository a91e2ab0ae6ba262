// One row of the bench's report per problem: describe_instance measures the
// answer a child gave (the figures of common/figures.h, the comparison with
// the expected bytes) into the statistics row every program shares, rendered
// for the printed table and for the csv file. A value that is not known (a
// stopped child has no counters) stays empty.
#pragma once

#include <optional>
#include <string>

#include "campaign/child_runs.h"
#include "checker/stats_row.h"

struct InstanceRow {
  StatsRow stats;  // its expected column: equal, different, or empty without an expected file
  std::optional<SolverCounters> counters;
};

// `expected_bytes` is the expected file's content, when there is one.
InstanceRow describe_instance(const std::string& instance, const std::string& problem_text, Solver solver,
                              ChildOutcome&& outcome, const std::optional<std::string>& expected_bytes);

std::string table_header();
std::string table_row(const InstanceRow& row);
