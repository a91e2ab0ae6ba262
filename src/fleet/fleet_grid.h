// The fleet solver's view of the map: every cell a robot or package can ever
// stand on gets a dense index. Free map cells are row * width + column;
// start cells off the map get indices after them, so that every position of
// every search is one small integer. Only free cells can be entered.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "fleet/halt.h"
#include "model/cell.h"

inline constexpr int32_t FLEET_NO_CELL = -1;

struct FleetGrid {
  int32_t height = 0;
  int32_t width = 0;
  std::vector<uint8_t> free;  // per map index
  // Per map index: bit d set when the neighbour in direction d (up, down,
  // left, right) is free. One byte a cell keeps the map's view small on the
  // largest maps, and a neighbour is then a bit and an add.
  std::vector<uint8_t> open_sides;
  std::array<int32_t, 4> shift{};  // per direction: the index of the neighbour less the cell's
  std::vector<Cell> outside;       // cells of index height * width + k
};

// None when the halt comes first.
std::optional<FleetGrid> build_fleet_grid(const CellMap& map, const Halt& halt = {});

inline int32_t grid_size(const FleetGrid& grid) {
  return grid.height * grid.width + static_cast<int32_t>(grid.outside.size());
}

// The index of a start cell, giving a new index to a cell off the map the first time it is seen.
int32_t index_of_start(FleetGrid& grid, Cell cell);

// Inline: the searches ask it for every state they make.
inline Cell cell_of(const FleetGrid& grid, int32_t index) {
  const int32_t base = grid.height * grid.width;
  if (index >= base) return grid.outside[static_cast<size_t>(index - base)];
  return {index / grid.width, index % grid.width};
}

// The free map cell at `cell` shifted by one step in `direction`, or FLEET_NO_CELL;
// for cells anywhere in the 32-bit range.
int32_t free_cell_beside(const FleetGrid& grid, Cell cell, int direction);

// The free cell one step from `index` in direction `direction` (0 up, 1 down, 2 left, 3 right), or FLEET_NO_CELL.
inline int32_t neighbour(const FleetGrid& grid, int32_t index, int direction) {
  if (index < grid.height * grid.width)
    return (grid.open_sides[static_cast<size_t>(index)] >> direction) & 1
               ? index + grid.shift[static_cast<size_t>(direction)]
               : FLEET_NO_CELL;
  return free_cell_beside(grid, cell_of(grid, index), direction);
}

// In 64 bits: cells off the map may lie anywhere in the 32-bit range.
inline int64_t manhattan(const FleetGrid& grid, int32_t a, int32_t b) {
  const Cell x = cell_of(grid, a), y = cell_of(grid, b);
  const int64_t dr = int64_t{x.row} - y.row, dc = int64_t{x.column} - y.column;
  return (dr < 0 ? -dr : dr) + (dc < 0 ? -dc : dc);
}
