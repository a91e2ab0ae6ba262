// Collisions between robots: no cell is held by two robots (a robot's own cell
// or its package's) at one step, and no two robots swap cells between two steps.
// A robot stands on its last step after its path ends. Steps are scanned in
// order and robots in ascending number, so the first collision is well defined.
#pragma once

#include <optional>
#include <vector>

#include "checker/plan_check.h"

std::optional<Violation> find_first_collision(const TaskList& tasks, const std::vector<RobotPlan>& plans);
