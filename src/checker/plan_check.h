// The independent plan checker: matches the entries of a plan document to the
// robots of its problem and tests the rules of motion and of collision, with
// nothing taken from the planner's search or conflict detection. It returns
// the first violation as one sentence in plain words, or the plan's summary;
// find_violation gives the same violation with its step and cells as data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "checker/problem.h"
#include "documents/output.h"

struct PlanStep {
  Cell robot;
  Cell package;  // the robot's own cell for a robot without a package
};

using RobotPlan = std::vector<PlanStep>;  // element t is time step t

// The figures of common/figures.h.
struct PlanSummary {
  uint64_t robots = 0;
  uint64_t sum_of_costs = 0;
  uint64_t makespan = 0;
  uint64_t sum_of_path_lengths = 0;
};

// One entry per task, keyed "0" to "N-1", none empty; element i is robot i's plan.
std::variant<std::vector<RobotPlan>, std::string> plans_by_robot(size_t task_count,
                                                                 const std::vector<ResultEntry>& entries);

// The first broken rule: the sentence check_plan reports, the step at which it
// is broken, the cells it concerns (one or two, possibly off the map) and the
// robots involved, in the order the sentence names them.
struct Violation {
  std::string sentence;
  size_t step = 0;
  std::vector<Cell> cells;
  std::vector<size_t> robots;
};

// The first violation among plans that match the tasks one to one (as
// plans_by_robot gives them); nothing when the plans keep every rule.
std::optional<Violation> find_violation(const Problem& problem, const std::vector<RobotPlan>& plans);

std::variant<PlanSummary, std::string> check_plan(const Problem& problem, const std::vector<ResultEntry>& entries);

// "3 robots, sum of costs 11 (steps moved and waited, step 0 not counted), sum of path lengths 14, makespan 6"
std::string render_summary(const PlanSummary& summary);

// "(4, 7)"
std::string cell_text(Cell cell);
