// Writes a problem document: `grid` as rows of "." (free) and "#" (blocked),
// one row per line, then `tasks`, one task per line, `package` left out for a
// robot without one. The text ends with a line feed.
#pragma once

#include <string>

#include "model/cell.h"
#include "model/task.h"

std::string write_problem(const CellMap& map, const TaskList& tasks);
