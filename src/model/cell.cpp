/*
 * Flattens the grid's rows into the row-major flags that cell_index addresses.
 */
#include "model/cell.h"

bool is_blocked_string(const std::string& cell_text) { return cell_text == "#"; }

CellMap build_cell_map(const GridRows& rows) {
  CellMap map;
  map.height = static_cast<int32_t>(rows.size());
  map.width = rows.empty() ? 0 : static_cast<int32_t>(rows.front().size());
  map.free.assign(static_cast<size_t>(map.height) * static_cast<size_t>(map.width), 0);
  // The running index equals row * width + column because every row adds exactly `width` flags,
  // even a longer one.
  size_t index = 0;
  for (const auto& row : rows)
    for (int32_t column = 0; column < map.width; ++column)
      map.free[index++] = is_blocked_string(row[static_cast<size_t>(column)]) ? 0 : 1;
  return map;
}
