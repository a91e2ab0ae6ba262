// The planner's tables for one map, rebuilt only when a call brings a map that
// differs from the last one: free neighbours of every cell in action order,
// the coordinates of every cell number, the side groups and the side walks. A call's cells
// are numbered row * width + column on the map; the start cell and the
// package's start cell, which may lie off the map, get the two numbers after
// the map's cells, since they are the only off-map cells a search can meet.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "model/cell.h"
#include "planner/cell_code.h"
#include "planner/side_groups.h"
#include "planner/side_walks.h"

struct GridIndex {
  int32_t height = -1;
  int32_t width = -1;
  int32_t cells = 0;                // height * width
  std::vector<uint8_t> free;        // copy of the map's flags, to recognise the map on the next call
  std::vector<int32_t> neighbours;  // 4 per cell number, cells + 1 numbers (the last for an off-map start)
  std::vector<int32_t> rows;        // per cell number, cells + 2 numbers
  std::vector<int32_t> columns;
  SideGroups groups;
  SideWalks side_walks;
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
  CellCode start = NO_CELL;
  CellCode package = NO_CELL;
  CellCode goal = NO_CELL;  // NO_CELL when the goal is off the map and neither start nor package
};

// Makes `index` describe `map`; true when the tables were rebuilt. A build
// that `stop` ends (stop->stopped is then set) leaves `index` describing no
// map, so that the next call builds it again.
bool refresh_grid_index(GridIndex& index, const CellMap& map, CallStop* stop = nullptr);

// Numbers the call's cells and fills the table rows of the off-map ones.
CallCells prepare_call(GridIndex& index, Cell start, std::optional<Cell> package, Cell goal);

// The number of `cell` in this call, NO_CELL for an off-map cell that no search of the call can meet.
CellCode cell_code(const GridIndex& index, const CallCells& call, Cell cell);

// Side d of a cell is its neighbour one step in direction d: the free cell
// there, or NO_CELL. Side slot side_slot(cell, d) of the per-side tables
// belongs to it.
inline CellCode neighbour(const GridIndex& index, CellCode cell, Direction direction) {
  return neighbour_in(index.neighbours, cell, direction);
}

inline Cell cell_of_code(const GridIndex& index, CellCode code) {
  return {index.rows[slot(code)], index.columns[slot(code)]};
}

inline bool is_free_code(const GridIndex& index, CellCode code) {
  return code >= 0 && code < index.cells && index.free[slot(code)] != 0;
}

// The last time any search of a call on this map looks at.
inline int64_t search_horizon(const GridIndex& index) { return 6 * static_cast<int64_t>(index.height) * index.width; }

// Manhattan distance between two cells of a call, in 64 bits: the start cells
// may lie anywhere in the 32-bit range.
inline int64_t manhattan(const GridIndex& index, CellCode a, CellCode b) {
  const int64_t rows = static_cast<int64_t>(index.rows[slot(a)]) - index.rows[slot(b)];
  const int64_t columns = static_cast<int64_t>(index.columns[slot(a)]) - index.columns[slot(b)];
  return std::llabs(rows) + std::llabs(columns);
}
