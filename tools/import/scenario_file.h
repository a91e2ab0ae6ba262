// Reads the rows of a scenario file of the grid benchmarks: the line
// `version 1`, then one row per agent of nine fields separated by tabs or
// spaces (bucket, map name, map width, map height, start x, start y, goal x,
// goal y, optimal length), x being the column and y the row. Only the first
// `rows` rows are read, each checked against the map: its width and height,
// and start and goal on free cells. A bad file gives the first problem with
// its 1-based line and column, as a MapError.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "import/map_file.h"
#include "model/cell.h"

struct ScenarioRow {
  uint64_t line = 0;
  Cell start;
  Cell goal;
};

std::variant<std::vector<ScenarioRow>, MapError> read_scenario(std::string_view text, const CellMap& map,
                                                               uint64_t rows);
