// The planner's tables for one map, rebuilt only when a call brings a map that
// differs from the last one: free neighbours of every cell in action order,
// the coordinates of every cell number, and the side groups. A call's cells
// are numbered row * width + column on the map; the start cell and the
// package's start cell, which may lie off the map, get the two numbers after
// the map's cells, since they are the only off-map cells a search can meet.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/cell.h"
#include "planner/side_groups.h"

// Action order of the steps; the wait comes before them.
inline constexpr int32_t STEP_ROW[4] = {-1, 1, 0, 0};
inline constexpr int32_t STEP_COLUMN[4] = {0, 0, -1, 1};

// Side d of a cell is the neighbour one step in direction d; d ^ 1 is the opposite direction.
inline constexpr int opposite(int direction) { return direction ^ 1; }

struct GridIndex {
  int32_t height = -1;
  int32_t width = -1;
  int32_t cells = 0;                // height * width
  std::vector<uint8_t> free;        // copy of the map's flags, to recognise the map on the next call
  std::vector<int32_t> neighbours;  // 4 per cell number, cells + 1 numbers (the last for an off-map start)
  std::vector<int32_t> rows;        // per cell number, cells + 2 numbers
  std::vector<int32_t> columns;
  SideGroups groups;
  // One bit per cell number of the map, in words of 64: the free cells, and
  // the cells off the first and off the last column (those a step left or
  // right can leave).
  size_t bit_words = 0;
  std::vector<uint64_t> free_bits;
  std::vector<uint64_t> not_first_column;
  std::vector<uint64_t> not_last_column;
};

// Cell numbers of one call.
struct CallCells {
  Cell start_cell;
  Cell package_cell;  // the start cell when the task has no package
  int32_t start = NO_CELL;
  int32_t package = NO_CELL;
  int32_t goal = NO_CELL;  // NO_CELL when the goal is off the map and neither start nor package
};

// Makes `index` describe `map`; true when the tables were rebuilt.
bool refresh_grid_index(GridIndex& index, const CellMap& map);

// Numbers the call's cells and fills the table rows of the off-map ones.
CallCells prepare_call(GridIndex& index, Cell start, std::optional<Cell> package, Cell goal);

// The number of `cell` in this call, NO_CELL for an off-map cell that no search of the call can meet.
int32_t cell_code(const GridIndex& index, const CallCells& call, Cell cell);

inline Cell cell_of_code(const GridIndex& index, int32_t code) {
  return {index.rows[static_cast<size_t>(code)], index.columns[static_cast<size_t>(code)]};
}

inline bool is_free_code(const GridIndex& index, int32_t code) {
  return code >= 0 && code < index.cells && index.free[static_cast<size_t>(code)] != 0;
}
