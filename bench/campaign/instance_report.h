// One row of the bench's report per problem: describe_instance measures the
// answer a child gave (sum of costs, makespan, the comparison with the
// expected bytes) and the rows are rendered for the printed table and for the
// csv file. A value that is not known (a stopped child has no counters) stays
// empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "campaign/child_runs.h"

struct InstanceRow {
  std::string instance;
  std::optional<uint64_t> robots;
  std::string solver;
  std::string outcome;  // plan, null, error, timeout or crash
  std::string reason;   // empty for a plan
  double wall_ms = 0;
  double peak_mb = 0;
  std::optional<SolverCounters> counters;
  // Sum over the robots of their path length - 1: the steps moved and waited, step 0 not counted.
  std::optional<uint64_t> sum_of_costs;
  std::optional<uint64_t> makespan;
  std::optional<uint64_t> lower_bound;  // of the sum of costs
  std::string expected;                 // equal, different or none
};

// `expected_bytes` is the expected file's content, when there is one.
InstanceRow describe_instance(const std::string& instance, const std::string& problem_text, Solver solver,
                              ChildOutcome&& outcome, const std::optional<std::string>& expected_bytes);

std::string table_header();
std::string table_row(const InstanceRow& row);

std::string csv_header();
std::string csv_row(const InstanceRow& row);
