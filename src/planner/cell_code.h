// The planner's names for cells and moves: a CellCode numbers a cell of one
// call (row * width + column on the map, two more numbers for the off-map
// start cells), a Direction is one of the four steps in action order, and a
// side slot numbers one (cell, direction) pair of the per-side tables. Every
// conversion of these to an index goes through the helpers here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using CellCode = int32_t;
inline constexpr CellCode NO_CELL = -1;

// Action order of the steps; a wait comes before them all.
enum class Direction : int32_t { Up = 0, Down = 1, Left = 2, Right = 3 };

// The four directions in action order, as a range whose iterator is the
// direction's number, so a loop over them costs what a counted loop does.
struct DirectionRange {
  struct Iterator {
    int32_t number;
    constexpr Direction operator*() const { return static_cast<Direction>(number); }
    constexpr Iterator& operator++() {
      ++number;
      return *this;
    }
    constexpr bool operator!=(const Iterator& other) const { return number != other.number; }
  };
  constexpr Iterator begin() const { return {0}; }
  constexpr Iterator end() const { return {4}; }
  // The direction numbered `number` (0 to 3).
  constexpr Direction operator[](size_t number) const { return static_cast<Direction>(number); }
};
inline constexpr DirectionRange DIRECTIONS{};

// Up and Down, Left and Right are numbered as pairs, so the opposite flips the last bit.
constexpr Direction opposite(Direction direction) {
  return static_cast<Direction>(static_cast<uint8_t>(direction) ^ 1);
}

constexpr size_t direction_index(Direction direction) { return static_cast<size_t>(direction); }

constexpr int32_t row_step(Direction direction) {
  return direction == Direction::Up ? -1 : direction == Direction::Down ? 1 : 0;
}

constexpr int32_t column_step(Direction direction) {
  return direction == Direction::Left ? -1 : direction == Direction::Right ? 1 : 0;
}

// A cell code as an index into a per-cell table; codes used this way are never NO_CELL.
constexpr size_t slot(CellCode cell) { return static_cast<size_t>(cell); }

// The entry of (cell, direction) in a table of four entries per cell.
constexpr size_t side_slot(CellCode cell, Direction direction) { return slot(cell) * 4 + direction_index(direction); }

// The neighbour of `cell` in `direction` in a table of four neighbours per cell
// (NO_CELL where the neighbour is not free): the one place that reads such a table.
inline CellCode neighbour_in(const std::vector<CellCode>& neighbours, CellCode cell, Direction direction) {
  return neighbours[side_slot(cell, direction)];
}
