// The rules each robot's plan obeys on its own: it starts where its task puts
// the robot and the package, every step is a wait or a step to a neighbouring
// cell that is on the map and not blocked, the package moves only when pushed,
// and it ends on its goal. Robots are checked in ascending number, steps in order.
#pragma once

#include <optional>
#include <vector>

#include "checker/plan_check.h"

std::optional<Violation> find_motion_violation(const CellMap& map, const TaskList& tasks,
                                               const std::vector<RobotPlan>& plans);
