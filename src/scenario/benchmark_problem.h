// Problems made from the grid benchmarks' files, the one way pushplan-import
// and pushplan-solve both make them: a map read by the benchmark sets' letters
// or the lifelong competition's, the robots of a scenario file (exactly K, from
// the first K rows in file order that can be used, or a one-line refusal that
// counts the rows that can be placed and why the others cannot), and the
// problem document that holds them. Robots placed from a seed: placement.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "documents/map_text.h"
#include "model/cell.h"
#include "model/task.h"

struct ScenarioRobots {
  TaskList tasks;  // in the order of their rows
  // "skipped 3 of the first 9 rows of NAME: 2 whose ..., 1 ..." when rows
  // were left out on the way, empty when none was.
  std::string skipped;
};

// The robots of the scenario file `name` holding `text`: `agents` of them, or
// one per row that can be used when none is asked for. Fails with one line:
// a bad row as NAME:LINE:COLUMN: WHY, too few usable rows with how many can be
// placed and, for each cause, how many cannot.
std::variant<ScenarioRobots, std::string> scenario_robots(const CellMap& map, std::string_view text,
                                                          const std::string& name, std::optional<uint64_t> agents);

// The problem document: `grid` as rows of "." (free) and "#" (blocked), one row
// a line, then `tasks`, one task a line, `package` left out for a robot without
// one. The text ends with a line feed.
std::string benchmark_problem_document(const CellMap& map, const TaskList& tasks);
