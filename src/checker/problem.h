// A problem document as the tools use it: the grid rows, the task list (robot i
// is the i-th task) and the cell map of the rows. Loading goes through the
// planner's own reader, task preparation and grid check, so the tools accept
// exactly the documents the planner accepts and refuse the others with the
// planner's own description.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "model/cell.h"
#include "model/task.h"

struct Problem {
  GridRows grid;
  TaskList tasks;
  CellMap map;  // without tasks, empty unless the grid passes the planner's grid check
};

// The message is the reader's diagnostic or the planner's description of what it refuses.
std::variant<Problem, std::string> load_problem(std::string_view text);
