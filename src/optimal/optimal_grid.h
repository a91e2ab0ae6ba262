// The map as the optimal solver searches it: free cells numbered from 0 in
// row-major order, four neighbours per cell (up, down, left, right, -1 where
// the neighbour is blocked or off the map), and the way back to cells. Every
// body a solve plans starts on a free cell, so every body is always on one.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/cell.h"

inline constexpr int32_t OPTIMAL_NO_CELL = -1;

struct OptimalGrid {
  int32_t width = 0;
  std::vector<int32_t> number_of;         // per map cell (row * width + column): its number, or OPTIMAL_NO_CELL
  std::vector<Cell> cell_of;              // per number: its cell
  std::vector<std::array<int32_t, 4>> next;  // per number: the neighbour in each direction
  int32_t cells() const { return static_cast<int32_t>(cell_of.size()); }
};

OptimalGrid build_optimal_grid(const CellMap& map);

// The number of a cell, or OPTIMAL_NO_CELL for a blocked cell or one off the map.
int32_t optimal_cell_number(const OptimalGrid& grid, Cell cell);
