// Packages that no joint plan can ever move. A push needs the robot behind
// the package and a free cell ahead of it; a package for which, in every
// direction, one of the two is a wall or another package that can never
// move stays where it is, whatever the robots do, since reaching behind or
// ahead of it would mean a collision with such a package first.
#pragma once

#include <optional>

#include "model/cell.h"
#include "model/task.h"

// Why a robot named by frozen_off_goal has no plan, in the solvers' words.
inline constexpr const char* FROZEN_PACKAGE_REASON =
    "its package can never move, boxed in by walls and packages that block each other for good";

// The lowest robot whose package can never move and does not stand on its
// goal (then no joint plan exists), or none.
std::optional<AgentId> frozen_off_goal(const TaskList& tasks, const CellMap& map);
