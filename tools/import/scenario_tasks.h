// Turns scenario rows into tasks: each row's start is a package and its goal
// that package's goal, and the robot stands on a free cell beside the package
// from which its first push starts a route onto the goal on the empty map, the
// side of the fewest pushes (ties: above, below, left, right; a package on its
// goal takes the first free side). A row is left out, and counted, when its
// package can never reach its goal, when its package or goal cell is already
// an earlier row's, or when every side it could push from is taken.
#pragma once

#include <cstdint>
#include <vector>

#include "import/scenario_file.h"
#include "model/cell.h"
#include "model/task.h"

struct ScenarioTasks {
  TaskList tasks;  // in the order of the rows kept
  uint64_t unreachable = 0;
  uint64_t cell_taken = 0;  // the package or the goal on a cell of an earlier row
  uint64_t no_side = 0;
};

ScenarioTasks scenario_tasks(const CellMap& map, const std::vector<ScenarioRow>& rows);
