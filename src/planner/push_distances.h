// Push distances: for a goal cell and a package on free cell p with the robot
// about to push it from side s (standing on p's neighbour in direction s), a
// lower bound on the steps still needed: one per push, and, between pushes,
// two for every change to another side of the same group (sides the robot can
// walk between without crossing the package; two sides are never closer).
// Found by a shortest-path search backwards from the goal over (package cell,
// robot side); infinite exactly when the package can never reach the goal from
// there, constraints aside.
//
// Pair distances: on maps small enough, for a goal cell the exact number of
// moves from every (robot cell, package cell) pair, constraints aside, by a
// breadth-first search backwards over all pairs; one byte each, longer
// distances stored as PAIRS_CAP, which still bounds them from below.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "planner/goal_tables.h"
#include "planner/grid_index.h"

inline constexpr uint16_t PUSHES_UNREACHABLE = 0xFFFF;
// Longer distances are stored as this, which still bounds them from below.
inline constexpr uint16_t PUSHES_CAP = 0xFFFE;

// Working storage of the two table builds, kept for reuse.
struct TableScratch {
  std::vector<int32_t> queue;
  std::vector<int32_t> values;
  std::array<std::vector<int32_t>, 4> buckets;
};

inline constexpr uint8_t PAIRS_UNREACHABLE = 0xFF;
inline constexpr uint8_t PAIRS_CAP = 0xFE;

// Maps with more cells get no pair distances (a table has cells * cells entries).
inline constexpr int32_t PAIR_TABLE_CELLS = 1448;

// 4 entries per cell: package cell * 4 + pushing side. `goal` is a free cell.
GoalTable<uint16_t>& push_distances(GoalTables<uint16_t>& cache, TableScratch& scratch, const GridIndex& index,
                                    int32_t goal);

// cells * cells entries: package cell * cells + robot cell. `goal` is a free cell
// and the map has at most PAIR_TABLE_CELLS cells. Builds the table when missing.
GoalTable<uint8_t>& pair_distances(GoalTables<uint8_t>& cache, TableScratch& scratch, const GridIndex& index,
                                   int32_t goal);

// The pair table of `goal` when one was built before, else nullptr.
GoalTable<uint8_t>* known_pair_distances(GoalTables<uint8_t>& cache, int32_t goal);
