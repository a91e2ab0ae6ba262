#include "fleet/fleet_grid.h"

namespace {

constexpr int32_t ROW_SHIFT[4] = {-1, 1, 0, 0};
constexpr int32_t COLUMN_SHIFT[4] = {0, 0, -1, 1};

// The free map cell at `cell` shifted by one step in `direction`, or NO_CELL.
// Shifted in 64 bits, so that a cell at the edge of the 32-bit range has a neighbour off the map, not an overflow.
int32_t free_beside(const FleetGrid& grid, Cell cell, int direction) {
  const int64_t row = int64_t{cell.row} + ROW_SHIFT[direction];
  const int64_t column = int64_t{cell.column} + COLUMN_SHIFT[direction];
  if (row < 0 || row >= grid.height || column < 0 || column >= grid.width) return NO_CELL;
  const auto index = static_cast<int32_t>(row * grid.width + column);
  return grid.free[static_cast<size_t>(index)] ? index : NO_CELL;
}

}  // namespace

FleetGrid build_fleet_grid(const CellMap& map) {
  FleetGrid grid;
  grid.height = map.height;
  grid.width = map.width;
  grid.free = map.free;
  const auto cells = static_cast<size_t>(map.height) * static_cast<size_t>(map.width);
  grid.neighbours.resize(cells);
  for (int32_t row = 0; row < map.height; ++row) {
    for (int32_t column = 0; column < map.width; ++column) {
      auto& around = grid.neighbours[static_cast<size_t>(row * map.width + column)];
      for (int direction = 0; direction < 4; ++direction)
        around[static_cast<size_t>(direction)] = free_beside(grid, {row, column}, direction);
    }
  }
  return grid;
}

int32_t index_of_start(FleetGrid& grid, Cell cell) {
  if (cell.row >= 0 && cell.row < grid.height && cell.column >= 0 && cell.column < grid.width)
    return cell.row * grid.width + cell.column;
  const int32_t base = grid.height * grid.width;
  for (size_t k = 0; k < grid.outside.size(); ++k)
    if (grid.outside[k] == cell) return base + static_cast<int32_t>(k);
  grid.outside.push_back(cell);
  return base + static_cast<int32_t>(grid.outside.size()) - 1;
}

Cell cell_of(const FleetGrid& grid, int32_t index) {
  const int32_t base = grid.height * grid.width;
  if (index >= base) return grid.outside[static_cast<size_t>(index - base)];
  return {index / grid.width, index % grid.width};
}

int32_t neighbour(const FleetGrid& grid, int32_t index, int direction) {
  if (index < grid.height * grid.width)
    return grid.neighbours[static_cast<size_t>(index)][static_cast<size_t>(direction)];
  const Cell cell = cell_of(grid, index);
  return free_beside(grid, cell, direction);
}
