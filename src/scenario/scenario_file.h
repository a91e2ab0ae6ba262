// Reads the rows of a scenario file of the grid benchmarks one at a time: the
// line `version 1`, then one row per agent of nine fields separated by tabs or
// spaces (bucket, map name, map width, map height, start x, start y, goal x,
// goal y, optimal length), x being the column and y the row. A row is read
// only when asked for, and checked against the map then: its width and
// height, and start and goal on free cells. A bad line gives the first
// problem with its 1-based line and column.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "model/cell.h"
#include "scenario/benchmark_problem.h"

struct ScenarioRow {
  uint64_t line = 0;
  Cell start;
  Cell goal;
};

struct ScenarioCursor {
  std::string_view text;
  size_t at = 0;
  uint64_t line = 0;  // the last line read
  bool header_read = false;
};

// The next row, none at the end of the text.
std::variant<std::optional<ScenarioRow>, BenchmarkFileError> next_scenario_row(ScenarioCursor& cursor,
                                                                               const CellMap& map);
