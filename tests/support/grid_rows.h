// Maps for tests, written as rows of characters: each character is one
// cell's string, "#" blocked; and random maps in that form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/cell.h"
#include "model/random.h"

inline CellMap map_of(const std::vector<std::string>& text) {
  GridRows rows;
  for (const std::string& line : text) {
    std::vector<std::string> row;
    for (char c : line) row.push_back(std::string(1, c));
    rows.push_back(row);
  }
  return build_cell_map(rows);
}

// A height x width map whose cells are each blocked with the given chance.
inline std::vector<std::string> random_rows(SplitMix64& random, int height, int width, uint64_t blocked_percent) {
  std::vector<std::string> rows(static_cast<size_t>(height));
  for (auto& row : rows)
    for (int c = 0; c < width; ++c) row += random.below(100) < blocked_percent ? '#' : '.';
  return rows;
}
