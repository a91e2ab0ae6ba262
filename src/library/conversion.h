// Between the public records and the stages' own: a public problem becomes the
// task list and cell map the solvers and the checker take, refused with the
// executable's words when its grid cannot be planned on; paths and plan
// entries become the output document's entries.
#pragma once

#include <variant>
#include <vector>

#include "documents/output.h"
#include "main/run.h"
#include "planner/types.h"
#include "pushplan/check.h"
#include "pushplan/problem.h"
#include "pushplan/solve.h"

// As the driver reads it: the map is left empty when there are no tasks.
std::variant<PlanningProblem, pushplan::Error> planning_problem(const pushplan::Problem& problem);

pushplan::RobotPath public_path(const Path& path);

std::vector<ResultEntry> result_entries(const std::vector<pushplan::RobotPath>& plan);

std::vector<ResultEntry> result_entries(const std::vector<pushplan::PlanEntry>& entries);
