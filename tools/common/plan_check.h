// The independent plan checker: matches the entries of a plan document to the
// robots of its problem and tests the rules of motion and of collision, with
// nothing taken from the planner's search or conflict detection. It returns
// the first violation as one sentence in plain words, or the plan's summary.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "common/problem.h"
#include "documents/output.h"

struct PlanStep {
  Cell robot;
  Cell package;  // the robot's own cell for a robot without a package
};

using RobotPlan = std::vector<PlanStep>;  // element t is time step t

struct PlanSummary {
  uint64_t robots = 0;
  uint64_t sum_of_costs = 0;  // the steps moved and waited: a path's length - 1, summed
  uint64_t makespan = 0;      // the last time step of the longest path
};

// One entry per task, keyed "0" to "N-1", none empty; element i is robot i's plan.
std::variant<std::vector<RobotPlan>, std::string> plans_by_robot(size_t task_count,
                                                                 const std::vector<ResultEntry>& entries);

std::variant<PlanSummary, std::string> check_plan(const Problem& problem, const std::vector<ResultEntry>& entries);

// "3 robots, sum of costs 11 (steps moved and waited, step 0 not counted), sum of path lengths 14, makespan 6"
std::string render_summary(const PlanSummary& summary);

// "(4, 7)"
std::string cell_text(Cell cell);
