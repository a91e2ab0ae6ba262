// Maps for tests, written as rows of characters: each character is one
// cell's string, "#" blocked.
#pragma once

#include <string>
#include <vector>

#include "model/cell.h"

inline CellMap map_of(const std::vector<std::string>& text) {
  GridRows rows;
  for (const std::string& line : text) {
    std::vector<std::string> row;
    for (char c : line) row.push_back(std::string(1, c));
    rows.push_back(row);
  }
  return build_cell_map(rows);
}
