/*
 * Numbers the free cells in one pass and links neighbours in a second, since a cell's right and
 * lower neighbours have no number yet during the first.
 */
#include "optimal/optimal_grid.h"

OptimalGrid build_optimal_grid(const CellMap& map) {
  OptimalGrid grid;
  grid.width = map.width;
  grid.number_of.assign(static_cast<size_t>(map.height) * static_cast<size_t>(map.width), OPTIMAL_NO_CELL);
  for (int32_t row = 0; row < map.height; ++row)
    for (int32_t column = 0; column < map.width; ++column)
      if (is_free(map, {row, column})) {
        // Read before the push below, so the number equals the cell's index in cell_of.
        grid.number_of[static_cast<size_t>(row) * static_cast<size_t>(map.width) + static_cast<size_t>(column)] =
            grid.cells();
        grid.cell_of.push_back({row, column});
      }
  // OPPOSITE in optimal_search.cpp relies on this order: 0 reverses 1, 2 reverses 3.
  constexpr std::array<Cell, 4> STEPS = {Cell{-1, 0}, Cell{1, 0}, Cell{0, -1}, Cell{0, 1}};
  grid.next.resize(grid.cell_of.size());
  for (size_t number = 0; number < grid.cell_of.size(); ++number)
    for (size_t direction = 0; direction < 4; ++direction) {
      const Cell at = grid.cell_of[number];
      grid.next[number][direction] =
          optimal_cell_number(grid, {at.row + STEPS[direction].row, at.column + STEPS[direction].column});
    }
  return grid;
}

int32_t optimal_cell_number(const OptimalGrid& grid, Cell cell) {
  // Without the column check, at width 5 {0, 5} would give index 5, which is cell {1, 0}.
  if (cell.row < 0 || cell.column < 0 || cell.column >= grid.width) return OPTIMAL_NO_CELL;
  const size_t index = static_cast<size_t>(cell.row) * static_cast<size_t>(grid.width) + static_cast<size_t>(cell.column);
  // No height is stored; a row below the map shows as an index past the end.
  return index < grid.number_of.size() ? grid.number_of[index] : OPTIMAL_NO_CELL;
}
