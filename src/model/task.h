// The task list: one Task per robot, robot i being the i-th task of the input.
// A robot with a package must push it onto `goal`; a robot without one only
// keeps out of the others' way (its goal is not used).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/cell.h"

using AgentId = int32_t;

struct Task {
  Cell start;
  std::optional<Cell> package;
  Cell goal;
};

using TaskList = std::vector<Task>;
