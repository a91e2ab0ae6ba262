// Push distances: for a goal cell, the least number of pushes that brings a
// package from cell p onto the goal when the robot stands on side s of p,
// found by a breadth-first search backwards from the goal over (package cell,
// robot side), where the robot may change to any side of its group for free.
// It ignores time, walking and constraints, so it never exceeds the steps a
// search still needs, and it is infinite exactly when the package can never
// reach the goal from there.
//
// Pair distances: on maps small enough, for a goal cell the exact number of
// moves from every (robot cell, package cell) pair, constraints aside, by a
// breadth-first search backwards over all pairs.
#pragma once

#include <cstdint>
#include <vector>

#include "planner/goal_tables.h"
#include "planner/grid_index.h"

inline constexpr uint16_t PUSHES_UNREACHABLE = 0xFFFF;
// Longer distances are stored as this, which still bounds them from below.
inline constexpr uint16_t PUSHES_CAP = 0xFFFE;

// Maps with more cells get no pair distances (a table has cells * cells entries).
inline constexpr int32_t PAIR_TABLE_CELLS = 1448;

// 4 entries per cell: package cell * 4 + robot side. `goal` is a free cell.
const std::vector<uint16_t>& push_distances(GoalTables& cache, std::vector<int32_t>& queue, const GridIndex& index,
                                            int32_t goal);

// cells * cells entries: package cell * cells + robot cell. `goal` is a free cell
// and the map has at most PAIR_TABLE_CELLS cells. Builds the table when missing.
const std::vector<uint16_t>& pair_distances(GoalTables& cache, std::vector<int32_t>& queue, const GridIndex& index,
                                            int32_t goal);

// The pair table of `goal` when one was built before, else nullptr.
const std::vector<uint16_t>* known_pair_distances(GoalTables& cache, int32_t goal);
