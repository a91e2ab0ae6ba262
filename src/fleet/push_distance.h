// Lower bounds on the pushes that bring a package from a cell to one goal:
// the steps of a package that may move from p to q only when q is free and
// the cell behind p, seen from q, is free for the pushing robot. Each goal's
// table is a breadth-first search backwards from the goal that runs only as
// far as the cells asked for need, and keeps its values in a window of the
// map that grows with it. A value it settled is exact; a cell it has not
// reached when it stops at its window's limit gets the level it stood at, which
// is still a lower bound; a cell it never reaches after running out is unreachable.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "fleet/fleet_grid.h"

inline constexpr int32_t FLEET_UNREACHABLE = 65535;
// Longer distances are held as this, which keeps them lower bounds.
inline constexpr int32_t MOST_PUSHES = 65534;

// A search's window may grow to this many cells at least (128 x 128), and so to
// the whole of a map no larger: small maps get the exact values of a full search.
inline constexpr int64_t PUSH_WINDOW_LEAST_CELLS = int64_t{1} << 14;
// A table whose package start was settled with a window of w cells may grow
// to PUSH_WINDOW_GROWTH * w cells: far enough past the package's route for
// the searches that stray from it, no farther.
inline constexpr int64_t PUSH_WINDOW_GROWTH = 4;
// The tables of one problem weigh about this much at most; beyond it the
// least recently used are emptied, and searched again when asked.
inline constexpr uint64_t PUSH_TABLES_BYTES = uint64_t{2} << 30;

struct FleetPushTables;

struct FleetPushTable {
  int32_t goal = FLEET_NO_CELL;
  FleetPushTables* owner = nullptr;
  // The window: map rows [top, top + rows) and columns [left, left + columns), row by row.
  int32_t top = 0;
  int32_t left = 0;
  int32_t rows = 0;
  int32_t columns = 0;
  std::vector<uint16_t> values;  // FLEET_UNREACHABLE where not reached yet
  std::vector<int32_t> queue;    // cells reached, in the order of their values; those before `head` expanded
  size_t head = 0;
  bool started = false;
  bool done = false;         // the search ran out: a cell it did not reach never reaches the goal
  int32_t stopped_at = -1;   // when >= 0, the window is full and every cell not reached needs at least this many
  int64_t window_most = 0;   // the window's limit in cells
  uint64_t bytes = 0;        // held now, as counted in the owner's total
  uint64_t last_use = 0;
};

// The tables of one problem, one per goal, with their weight in bytes.
struct FleetPushTables {
  std::map<int32_t, std::unique_ptr<FleetPushTable>> by_goal;
  uint64_t bytes = 0;
  uint64_t most_bytes = PUSH_TABLES_BYTES;
  uint64_t clock = 0;
  uint64_t expanded = 0;  // cells expanded by every search, evicted ones included
  uint64_t evictions = 0;
};

// The table of `goal`, made (empty) the first time.
FleetPushTable& fleet_push_table(FleetPushTables& tables, int32_t goal);

// The bound for a package on `cell`, searching as far as needed, up to the window's limit.
int32_t pushes_to_goal(FleetPushTable& table, const FleetGrid& grid, int32_t cell);

// The exact value for `cell`, searching as far as needed however large the
// window grows; widens the table's window limit to PUSH_WINDOW_GROWTH times the
// window it took. A package's start is asked for this way, which decides
// whether the problem can have a plan. False when the halt comes first.
bool settle_pushes(FleetPushTable& table, const FleetGrid& grid, int32_t cell, const Halt& halt, int32_t& value);

// Empties the least recently used tables (never `keep`) until the tables weigh at most 3/4 of their limit.
void evict_fleet_push_tables(FleetPushTables& tables, const FleetPushTable* keep);

// The value of `cell` if the search has settled it, else FLEET_UNREACHABLE.
inline int32_t known_pushes(const FleetPushTable& table, const FleetGrid& grid, int32_t cell) {
  const int32_t row = cell / grid.width - table.top;
  const int32_t column = cell % grid.width - table.left;
  if (row < 0 || row >= table.rows || column < 0 || column >= table.columns) return FLEET_UNREACHABLE;
  return table.values[static_cast<size_t>(row) * static_cast<size_t>(table.columns) + static_cast<size_t>(column)];
}

int32_t search_pushes(FleetPushTable& table, const FleetGrid& grid, int32_t cell);

inline int32_t pushes_to_goal(FleetPushTable& table, const FleetGrid& grid, int32_t cell) {
  if (cell >= grid.height * grid.width || !grid.free[static_cast<size_t>(cell)]) return FLEET_UNREACHABLE;
  const int32_t known = known_pushes(table, grid, cell);
  return known != FLEET_UNREACHABLE ? known : search_pushes(table, grid, cell);
}
