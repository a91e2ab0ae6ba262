// Walk bounds: until the package first leaves its start cell p the robot walks
// around a package that does not move, so from robot cell r the steps still
// needed are at least min over the sides s of p of (walk(r, s) + pushes(p, s)),
// where walk(r, s) is the length of a shortest walk from r to side s's cell
// that never enters p. One breadth-first search from the four sides at once,
// each side entering at its push distance, gives that bound for every r; it
// runs only as far as the values asked for need, like the push distances.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "planner/block_array.h"
#include "planner/goal_tables.h"
#include "planner/grid_index.h"
#include "planner/push_distances.h"

inline constexpr int32_t WALK_PENDING = -1;  // not settled yet
inline constexpr int32_t WALK_UNREACHABLE = 0x7FFFFFFF;

// Where a search stands: its first-in first-out queue of cells, whose values
// never fall along the queue, and the sides not entered yet, least value first.
struct WalkFill {
  std::vector<CellCode> queue;
  size_t head = 0;
  std::array<int32_t, 4> source_cells{};
  std::array<int32_t, 4> source_values{};
  size_t sources = 0;
  size_t next_source = 0;
};

// Values kept in blocks, so that a search that stops near its sides takes little memory on a big map.
using WalkTable = GoalTable<int32_t, WalkFill, BlockArray<int32_t>>;
using WalkTables = GoalTables<int32_t, WalkFill, BlockArray<int32_t>>;

// The walk table of package start cell `package` (a free cell) and the goal of
// `pushes`, one value per cell number of the map, WALK_PENDING until asked for
// through settled_walk. The cache keeps about `cache_bytes` of tables, and
// always a few; a table of more than `whole_entries` entries keeps them in blocks.
WalkTable& walk_distances(WalkTables& cache, const GridIndex& index, PushTable& pushes, CellCode package,
                          uint64_t cache_bytes, uint64_t whole_entries);

// Runs the table's search until cell `robot` is settled; returns its value.
int32_t settle_walk(WalkTable& table, const GridIndex& index, CellCode robot);

// The bound of the robot on free cell `robot` (not the package's) with the
// package on its start cell: WALK_UNREACHABLE exactly when no side the robot
// can walk to has a finite push distance.
inline int32_t settled_walk(WalkTable& table, const GridIndex& index, CellCode robot) {
  const int32_t value = block_value(table.values, slot(robot));
  return value == WALK_PENDING ? settle_walk(table, index, robot) : value;
}
