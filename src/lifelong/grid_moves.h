// Moves on the competition's map, cells being indices row * width + column:
// the neighbour of a cell in one of the four directions, or NOWHERE off the
// map or on an obstacle. Directions come in the fixed order up, down, left,
// right, the order every search here tries them in after waiting.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

#include "documents/competition.h"

inline constexpr int32_t NOWHERE = -1;

struct Heading {
  int32_t row = 0;
  int32_t column = 0;
};

inline constexpr std::array<Heading, 4> HEADINGS{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};

inline bool is_open(const CompetitionMap& map, int32_t cell) {
  return cell >= 0 && cell < map.height * map.width && map.free[static_cast<size_t>(cell)] != 0;
}

inline int32_t next_cell(const CompetitionMap& map, int32_t cell, Heading d) {
  const int32_t row = cell / map.width + d.row;
  const int32_t column = cell % map.width + d.column;
  if (row < 0 || row >= map.height || column < 0 || column >= map.width) return NOWHERE;
  const int32_t next = row * map.width + column;
  return map.free[static_cast<size_t>(next)] ? next : NOWHERE;
}

inline int32_t manhattan(const CompetitionMap& map, int32_t a, int32_t b) {
  return std::abs(a / map.width - b / map.width) + std::abs(a % map.width - b % map.width);
}

inline bool adjacent(const CompetitionMap& map, int32_t a, int32_t b) { return manhattan(map, a, b) == 1; }
