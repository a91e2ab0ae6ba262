/*
 * Turns a map into lookup tables by cell number and translates a call's cells into those numbers.
 * The refresh rebuilds the tables only when the map differs from the last one; each call then
 * writes its start and package into two spare numbers past the map's cells. Those spare entries
 * are shared by all calls on the index, so preparing a call overwrites the previous call's, and a
 * refresh must come first because it sizes them.
 */
#include "planner/grid_index.h"

#include <cstddef>

namespace {

// The free neighbour of (row, column) in direction d, in 64 bits since the
// start cell may sit at the edge of the 32-bit range.
CellCode free_neighbour(const GridIndex& index, int64_t row, int64_t column, Direction direction) {
  const int64_t next_row = row + row_step(direction);
  const int64_t next_column = column + column_step(direction);
  if (next_row < 0 || next_row >= index.height || next_column < 0 || next_column >= index.width) return NO_CELL;
  const CellCode code = static_cast<CellCode>(next_row * index.width + next_column);
  return index.free[slot(code)] != 0 ? code : NO_CELL;
}

}  // namespace

// True means the tables were touched, whether finished or cut short by `stop`; false means they
// already fit this map.
bool refresh_grid_index(GridIndex& index, const CellMap& map, CallStop* stop) {
  if (index.height == map.height && index.width == map.width && index.free == map.free) return false;
  index.height = map.height;
  index.width = map.width;
  index.cells = map.height * map.width;
  index.free = map.free;
  // One extra cell of neighbours, for the start's spare number only: the package's spare number,
  // cells + 1, must not be used to index this table.
  index.neighbours.assign((slot(index.cells) + 1) * 4, NO_CELL);
  index.rows.assign(slot(index.cells) + 2, 0);
  index.columns.assign(slot(index.cells) + 2, 0);
  for (CellCode code = 0; code < index.cells; ++code) {
    if (stop && stop_now(*stop, static_cast<uint64_t>(code))) {
      // Size and free cells already equal the new map's here, so without the impossible height the
      // next refresh would take the half-filled tables as current.
      index.height = -1;
      return true;
    }
    const int32_t row = code / index.width;
    const int32_t column = code % index.width;
    index.rows[slot(code)] = row;
    index.columns[slot(code)] = column;
    for (const Direction direction : DIRECTIONS)
      index.neighbours[side_slot(code, direction)] = free_neighbour(index, row, column, direction);
  }
  if (!build_side_groups(index.groups, index.free, index.neighbours, index.cells, stop) ||
      !build_side_walks(index.side_walks, index.groups, index.neighbours, index.cells, stop)) {
    index.height = -1;
    return true;
  }
  // Rounded up, so 65 cells take 2 words; the bits past the last cell stay 0.
  index.bit_words = (slot(index.cells) + 63) / 64;
  index.free_bits.assign(index.bit_words, 0);
  index.not_first_column.assign(index.bit_words, 0);
  index.not_last_column.assign(index.bit_words, 0);
  for (CellCode code = 0; code < index.cells; ++code) {
    const uint64_t bit = uint64_t{1} << (code & 63);
    const size_t word = slot(code) / 64;
    if (index.free[slot(code)] != 0) index.free_bits[word] |= bit;
    if (index.columns[slot(code)] != 0) index.not_first_column[word] |= bit;
    if (index.columns[slot(code)] != index.width - 1) index.not_last_column[word] |= bit;
  }
  return true;
}

CallCells prepare_call(GridIndex& index, Cell start, std::optional<Cell> package, Cell goal) {
  CallCells call;
  call.start_cell = start;
  call.package_cell = package.value_or(start);
  const CellCode start_slot = index.cells;
  const CellCode package_slot = index.cells + 1;
  index.rows[slot(start_slot)] = start.row;
  index.columns[slot(start_slot)] = start.column;
  index.rows[slot(package_slot)] = call.package_cell.row;
  index.columns[slot(package_slot)] = call.package_cell.column;
  // A start off the map can still step onto it: from (-1, 2) on a map 5 wide, Down leads to cell 2
  // if that is free, and the other directions give NO_CELL.
  for (const Direction direction : DIRECTIONS)
    index.neighbours[side_slot(start_slot, direction)] = free_neighbour(index, start.row, start.column, direction);
  // cell_code compares against start_cell and package_cell, so both must be set by now.
  call.start = cell_code(index, call, start);
  call.package = cell_code(index, call, call.package_cell);
  call.goal = cell_code(index, call, goal);
  return call;
}

// The map is tested first, so a cell on it gets its ordinary number even when blocked. Off the
// map, a package on the start's cell shares the start's number, and a goal matching neither gives
// NO_CELL, which must not reach slot().
CellCode cell_code(const GridIndex& index, const CallCells& call, Cell cell) {
  if (cell.row >= 0 && cell.row < index.height && cell.column >= 0 && cell.column < index.width)
    return cell.row * index.width + cell.column;
  if (cell == call.start_cell) return index.cells;
  if (cell == call.package_cell) return index.cells + 1;
  return NO_CELL;
}
