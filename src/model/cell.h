// The cell model of the map: cells are (row, column) pairs, the map is the
// parsed grid rows, a cell lies on the map when 0 <= row < H and
// 0 <= column < W (W = length of the first row), and a cell on the map is
// blocked exactly when its string is "#". CellMap is the planner's dense,
// read-only view of that model, built once per run from the rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Cell {
  int32_t row = 0;
  int32_t column = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The grid exactly as the input document holds it: rows of cell strings.
using GridRows = std::vector<std::vector<std::string>>;

struct CellMap {
  int32_t height = 0;
  int32_t width = 0;
  std::vector<uint8_t> free;  // height * width flags, row-major: 1 = on the map and not blocked
};

bool is_blocked_string(const std::string& cell_text);

// Reads the first `width` strings of every row; the caller has checked that
// every row holds at least that many.
CellMap build_cell_map(const GridRows& rows);

inline bool on_map(const CellMap& map, Cell cell) {
  return cell.row >= 0 && cell.row < map.height && cell.column >= 0 && cell.column < map.width;
}

inline int32_t cell_index(const CellMap& map, Cell cell) { return cell.row * map.width + cell.column; }

// True for a cell on the map whose string is not "#"; cells off the map are never free.
inline bool is_free(const CellMap& map, Cell cell) {
  return on_map(map, cell) && map.free[static_cast<size_t>(cell_index(map, cell))] != 0;
}
