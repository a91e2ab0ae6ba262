// Exact push distances that count the robot's walks round its package: for
// a goal cell, the steps (pushes and walks) that bring a package on a cell
// to the goal when its robot stands on a given side of it, on the static map.
// A robot changes the side it pushes from only by walking round the package;
// a walk round longer than AROUND_LIMIT steps counts as impossible, so a
// distance this calls TOO_FAR may still be possible by a longer way. A turn
// on a cell also costs the tables' turn cost there (none by default).
#pragma once

#include <cstdint>
#include <vector>

#include "lifelong/distance_tables.h"
#include "lifelong/grid_moves.h"

inline constexpr int32_t AROUND_LIMIT = 64;

// The cell a robot stands on to push a package on `package` in heading `side` (index into HEADINGS).
inline int32_t pushing_cell(const CompetitionMap& map, int32_t package, int side) {
  const Heading d = HEADINGS[static_cast<size_t>(side)];
  return next_cell(map, package, {-d.row, -d.column});
}

// The walk from side `from` to side `to` of a package on `package`, not through it, or TOO_FAR.
uint16_t around_cost(DistanceTables& tables, int32_t package, int from, int to);

// Per cell and side (index cell * 4 + side): the steps that bring a package there to `goal`.
const DistanceTable& side_table(DistanceTables& tables, int32_t goal);

// The table of `goal` if it is built or the step's allowance (distance_tables.h) lets it be built now.
const DistanceTable* side_table_if_allowed(DistanceTables& tables, int32_t goal);

// The same distances into `table` with every cell `walls` marks (none when
// null) kept out of the package's and its robot's way; all TOO_FAR when the
// goal itself is walled in. The walks round a package count the static map only.
void fill_side_table(DistanceTables& tables, int32_t goal, const std::vector<uint8_t>* walls, DistanceTable& table);

// As fill_side_table within the step's allowance (distance_tables.h); false when the allowance ran out
// first, and then `table` holds only the distances settled so far.
bool fill_side_table_within(DistanceTables& tables, int32_t goal, const std::vector<uint8_t>* walls,
                            DistanceTable& table);

// Goes on with every table under way (walks and sides), in ascending cell order, while the allowance
// lasts, so that a table asked for by a robot that then stopped asking is still finished.
void grow_open_builds(DistanceTables& tables);

inline uint16_t side_distance(const DistanceTable& table, int32_t package, int side) {
  return table[static_cast<size_t>(package) * 4 + static_cast<size_t>(side)];
}
