// What the tests of one robot's search share: a small map with one robot and
// its package, places in time (a body on a cell at a step), the moves of a
// (robot, package) state written plainly here rather than taken from the
// solver, and the solver's inputs for such a layout.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "optimal/low_level.h"
#include "support/grid_rows.h"

using PairState = std::pair<int32_t, int32_t>;  // map cells (row * width + column) of the robot and its package

struct Place {
  int32_t time, row, column;
};

struct Layout {
  std::vector<std::string> rows;
  Cell start, package, goal;
};

inline int32_t map_cell(const CellMap& map, Cell cell) { return cell.row * map.width + cell.column; }

// Whether one of the state's two bodies stands on the place's cell.
inline bool holds_place(const CellMap& map, PairState at, const Place& place) {
  const int32_t cell = place.row * map.width + place.column;
  return at.first == cell || at.second == cell;
}

// Wait, a walk onto a free cell, or a push of the package one cell straight
// on onto a free cell.
inline std::vector<PairState> pair_moves(const CellMap& map, PairState at) {
  auto open = [&](int32_t row, int32_t column) {
    return row >= 0 && row < map.height && column >= 0 && column < map.width &&
           map.free[static_cast<size_t>(row * map.width + column)];
  };
  constexpr int32_t ROW_STEP[4] = {-1, 1, 0, 0}, COLUMN_STEP[4] = {0, 0, -1, 1};
  const int32_t row = at.first / map.width, column = at.first % map.width;
  std::vector<PairState> moves{at};
  for (int32_t direction = 0; direction < 4; ++direction) {
    const int32_t to_row = row + ROW_STEP[direction], to_column = column + COLUMN_STEP[direction];
    if (!open(to_row, to_column)) continue;
    const int32_t to = to_row * map.width + to_column;
    if (to != at.second) {
      moves.emplace_back(to, at.second);
      continue;
    }
    const int32_t ahead_row = to_row + ROW_STEP[direction], ahead_column = to_column + COLUMN_STEP[direction];
    if (open(ahead_row, ahead_column)) moves.emplace_back(to, ahead_row * map.width + ahead_column);
  }
  return moves;
}

// The solver's grid, push estimate, job and constraint table for a layout:
// each demand a Must constraint, each forbidden place an At one.
struct OneRobotInputs {
  CellMap map;
  OptimalGrid grid;
  PushEstimate estimate;
  OptimalJob job{};
  ConstraintTable table;
};

inline void fill_inputs(OneRobotInputs& inputs, const Layout& layout, const std::vector<Place>& demands,
                        const std::vector<Place>& forbidden) {
  inputs.map = map_of(layout.rows);
  inputs.grid = build_optimal_grid(inputs.map);
  ASSERT_TRUE(
      build_push_estimate(inputs.estimate, inputs.grid, optimal_cell_number(inputs.grid, layout.goal), 1 << 20, {}));
  inputs.job = {optimal_cell_number(inputs.grid, layout.start), optimal_cell_number(inputs.grid, layout.package),
                &inputs.estimate};
  auto add = [&](const Place& place, ConstraintSpan span) {
    add_constraint(inputs.table,
                   {0, false, place.time, optimal_cell_number(inputs.grid, {place.row, place.column}), 0, span, 0});
  };
  for (const Place& place : demands) add(place, ConstraintSpan::Must);
  for (const Place& place : forbidden) add(place, ConstraintSpan::At);
}
