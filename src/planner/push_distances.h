// Push distances: for a goal cell and a package on free cell p with the robot
// about to push it from side s (standing on p's neighbour in direction s), a
// lower bound on the steps still needed: one per push, and, between pushes,
// the side walk (side_walks.h) for every change to another side of the same
// group (sides the robot can walk between without crossing the package).
// Found by a shortest-path search backwards from the goal over (package cell,
// robot side); infinite exactly when the package can never reach the goal from
// there, constraints aside. The search runs only as far as the values asked
// for need: it settles entries in increasing order, so an entry not reached yet
// is reached later with its final value, and a search that has ended leaves
// the entries it never reached unreachable.
//
// Pair distances: on maps small enough, for a goal cell the exact number of
// moves from every (robot cell, package cell) pair, constraints aside
// (pair_moves.h); one byte each, longer distances stored as PAIRS_CAP,
// which still bounds them from below.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "planner/block_array.h"
#include "planner/call_stop.h"
#include "planner/goal_tables.h"
#include "planner/grid_index.h"
#include "planner/pair_moves.h"

inline constexpr uint16_t PUSHES_UNREACHABLE = 0xFFFF;
inline constexpr uint16_t PUSHES_PENDING = 0xFFFE;  // not settled yet
// Longer distances are stored as this, which still bounds them from below.
inline constexpr uint16_t PUSHES_CAP = 0xFFFD;

// Edges of the backward search weigh one push, or one push and a side walk.
inline constexpr size_t PUSH_BUCKETS = size_t{SIDE_WALK_CAP} + 2;

// Where a goal's backward search stands: its queue, one bucket per value
// modulo PUSH_BUCKETS (more than the heaviest edge), the value being settled
// and the position in its bucket.
struct PushFill {
  BlockArray<int32_t> values;  // per (package cell, side): the best value found so far, -1 none
  std::vector<std::vector<int32_t>> buckets;
  size_t next = 0;
  int32_t value = 0;
  size_t empty = 0;  // buckets found empty in a row; PUSH_BUCKETS of them end the search
  bool done = false;
};

// Both the values and the search's own values are kept in blocks: a search
// that settles only the entries near its goal takes little memory on a big map.
using PushTable = GoalTable<uint16_t, PushFill, BlockArray<uint16_t>>;
using PushTables = GoalTables<uint16_t, PushFill, BlockArray<uint16_t>>;

// Working storage of the pair table builds, kept for reuse.
struct TableScratch {
  std::vector<uint32_t> queue;
};

inline constexpr uint8_t PAIRS_UNREACHABLE = PAIR_MOVES_UNREACHABLE;
inline constexpr uint8_t PAIRS_CAP = PAIR_MOVES_CAP;
inline constexpr int32_t PAIR_TABLE_MOST_CELLS = PAIR_MOVES_MOST_CELLS;

// 4 entries per cell: side_slot(package cell, pushing side), PUSHES_PENDING
// until asked for through settled_push. `goal` is a free cell of `index`'s
// map. The cache keeps about `cache_bytes` of tables, and always a few; a
// table of more than `whole_entries` entries keeps them in blocks.
PushTable& push_distances(PushTables& cache, const GridIndex& index, CellCode goal, uint64_t cache_bytes,
                          uint64_t whole_entries);

// Runs the goal's search on `index`, the map the table was made for, until the
// entry is settled; returns its value.
uint16_t settle_push(PushTable& table, const GridIndex& index, size_t slot);

inline uint16_t settled_push(PushTable& table, const GridIndex& index, size_t slot) {
  const uint16_t value = block_value(table.values, slot);
  return value == PUSHES_PENDING ? settle_push(table, index, slot) : value;
}

// As settle_push, but looks at `stop` as a search does and gives up when it
// says so: false then, with the table's search left where it stood, so that
// a later call goes on from there and settles the same values.
bool settle_push_or_stop(PushTable& table, const GridIndex& index, size_t slot, CallStop& stop);

// cells * cells entries: package cell * cells + robot cell. `goal` is a free cell
// and the map has at most PAIR_TABLE_MOST_CELLS cells. Builds the table when missing.
GoalTable<uint8_t>& pair_distances(GoalTables<uint8_t>& cache, TableScratch& scratch, const GridIndex& index,
                                   CellCode goal, uint64_t cache_bytes);

// The pair table of `goal` when one was built before, else nullptr.
GoalTable<uint8_t>* known_pair_distances(GoalTables<uint8_t>& cache, CellCode goal);
