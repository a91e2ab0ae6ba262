// Turns scenario rows into tasks: each row's start is a package and its goal
// that package's goal, and the robot stands on a free cell beside the package
// from which its first push starts a route onto the goal on the empty map, the
// side of the fewest pushes (ties: above, below, left, right; a package on its
// goal takes the first free side). A row cannot be used when its package can
// never reach its goal, when its package or goal cell is already a row's kept
// before it, or when every side it could push from is taken by the packages
// and robots of the rows kept with it; the robots are the first rows in file
// order, as many as wanted, that can all be used together. Rows are read
// only as far as that takes.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "model/cell.h"
#include "model/task.h"
#include "scenario/benchmark_problem.h"
#include "scenario/scenario_file.h"

struct ScenarioTasks {
  TaskList tasks;  // in the order of the rows kept
  uint64_t rows_read = 0;
  uint64_t unreachable = 0;
  uint64_t cell_taken = 0;  // the package or the goal on a cell of a row kept before it
  uint64_t no_side = 0;
};

// `wanted`: none for every row that can be used.
std::variant<ScenarioTasks, BenchmarkFileError> scenario_tasks(const CellMap& map, ScenarioCursor& rows,
                                                               std::optional<uint64_t> wanted);
