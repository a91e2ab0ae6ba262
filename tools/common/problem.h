// A problem document as the tools use it: the grid rows, the task list (robot i
// is the i-th task) and the cell map of the rows. Loading goes through the
// planner's own reader, so the tools accept exactly the documents the planner
// accepts; a document the cell model cannot map is refused with a message.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "model/cell.h"
#include "model/task.h"

struct Problem {
  GridRows grid;
  TaskList tasks;
  CellMap map;
};

// The message is the reader's diagnostic, or names the task or row that cannot be mapped.
std::variant<Problem, std::string> load_problem(std::string_view text);
