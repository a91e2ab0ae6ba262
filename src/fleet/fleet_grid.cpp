/*
 * Gives the map its index view and handles the cells that view cannot answer by table. The build
 * asks the bounds-checked neighbour lookup about each map cell in four directions and packs the
 * answers into bits, which later lookups read for cells on the map. Start cells off the map have
 * no such bits, so their neighbours go through the checked lookup every time.
 */
#include "fleet/fleet_grid.h"

namespace {

// The order up, down, left, right must match grid.shift and the bits of open_sides: direction 2 is
// column -1, shift -1 and bit value 4.
constexpr int32_t ROW_SHIFT[4] = {-1, 1, 0, 0};
constexpr int32_t COLUMN_SHIFT[4] = {0, 0, -1, 1};

}  // namespace

int32_t free_cell_beside(const FleetGrid& grid, Cell cell, int direction) {
  // Shifted in 64 bits, so that a cell at the edge of the 32-bit range has a neighbour off the map, not an overflow.
  const int64_t row = int64_t{cell.row} + ROW_SHIFT[direction];
  const int64_t column = int64_t{cell.column} + COLUMN_SHIFT[direction];
  if (row < 0 || row >= grid.height || column < 0 || column >= grid.width) return FLEET_NO_CELL;
  const auto index = static_cast<int32_t>(row * grid.width + column);
  return grid.free[static_cast<size_t>(index)] ? index : FLEET_NO_CELL;
}

std::optional<FleetGrid> build_fleet_grid(const CellMap& map, const Halt& halt) {
  FleetGrid grid;
  grid.height = map.height;
  grid.width = map.width;
  grid.free = map.free;
  grid.shift = {-map.width, map.width, -1, 1};
  grid.open_sides.resize(static_cast<size_t>(map.height) * static_cast<size_t>(map.width));
  size_t index = 0;
  for (int32_t row = 0; row < map.height; ++row) {
    for (int32_t column = 0; column < map.width; ++column, ++index) {
      if (halt.due_at(index)) return std::nullopt;
      uint8_t sides = 0;
      for (int direction = 0; direction < 4; ++direction)
        if (free_cell_beside(grid, {row, column}, direction) != FLEET_NO_CELL)
          sides |= static_cast<uint8_t>(1 << direction);
      grid.open_sides[index] = sides;
    }
  }
  return grid;
}

int32_t index_of_start(FleetGrid& grid, Cell cell) {
  if (cell.row >= 0 && cell.row < grid.height && cell.column >= 0 && cell.column < grid.width)
    return cell.row * grid.width + cell.column;
  const int32_t base = grid.height * grid.width;
  // Indices follow the order of first sight and stay put, since cells are only appended. On a 3 by
  // 4 map the first outside cell gets 12, the next 13, and a repeat of the first gets 12 again.
  for (size_t k = 0; k < grid.outside.size(); ++k)
    if (grid.outside[k] == cell) return base + static_cast<int32_t>(k);
  grid.outside.push_back(cell);
  return base + static_cast<int32_t>(grid.outside.size()) - 1;
}

