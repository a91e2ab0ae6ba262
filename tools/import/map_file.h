// Reads a map of the grid benchmark format: the lines `type octile`,
// `height H`, `width W` (in either order) and `map`, then H rows of W
// characters, `.` `G` `S` free and `@` `O` `T` `W` blocked. Line ends may be
// LF or CR LF; empty lines after the last row are allowed. A bad map gives the
// first problem with its 1-based line (and column where one character is wrong).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "model/cell.h"

struct MapError {
  uint64_t line = 0;
  uint64_t column = 0;  // 0 when the whole line is wrong
  std::string message;
};

std::variant<CellMap, MapError> read_map(std::string_view text);

// "NAME:LINE: MESSAGE" or "NAME:LINE:COLUMN: MESSAGE"
std::string render_map_error(const std::string& name, const MapError& error);
