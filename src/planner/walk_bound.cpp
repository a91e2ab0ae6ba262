#include "planner/walk_bound.h"

#include <algorithm>

namespace {

void start_walks(WalkTable& table, const GridIndex& index, PushTable& pushes, CellCode package, bool whole) {
  WalkFill& fill = table.extra;
  reset_blocks(table.values, slot(index.cells), WALK_PENDING, whole);
  block_entry(table.values, slot(package)) = WALK_UNREACHABLE;  // the robot never walks through the package
  fill.queue.clear();
  fill.head = 0;
  fill.sources = 0;
  fill.next_source = 0;
  for (const Direction side : DIRECTIONS) {
    const CellCode cell = neighbour(index, package, side);
    if (cell == NO_CELL) continue;
    const uint16_t push = settled_push(pushes, index, side_slot(package, side));
    if (push == PUSHES_UNREACHABLE) continue;
    // Insertion by value: the sides enter least value first.
    size_t at = fill.sources++;
    for (; at > 0 && fill.source_values[at - 1] > push; --at) {
      fill.source_cells[at] = fill.source_cells[at - 1];
      fill.source_values[at] = fill.source_values[at - 1];
    }
    fill.source_cells[at] = cell;
    fill.source_values[at] = push;
  }
}

// Settles one cell, or enters one side; false when the search has ended. A
// side enters once the queue is empty or its value is at most the value at
// the queue's head: every cell taken before had a smaller value, so the queue
// then holds only cells of exactly the side's value, and appending the side
// keeps the values from falling along the queue. A cell met first is met with
// its least value, as in any breadth-first search.
bool advance_walks(WalkTable& table, const GridIndex& index, CellCode package) {
  WalkFill& fill = table.extra;
  BlockArray<int32_t>& values = table.values;
  const bool queue_empty = fill.head == fill.queue.size();
  if (fill.next_source < fill.sources &&
      (queue_empty || fill.source_values[fill.next_source] <= block_value(values, slot(fill.queue[fill.head])))) {
    const CellCode cell = fill.source_cells[fill.next_source];
    const int32_t value = fill.source_values[fill.next_source];
    ++fill.next_source;
    if (block_value(values, slot(cell)) == WALK_PENDING) {
      block_entry(values, slot(cell)) = value;
      fill.queue.push_back(cell);
    }
    return true;
  }
  if (queue_empty) return false;
  const CellCode cell = fill.queue[fill.head++];
  const int32_t reached = block_value(values, slot(cell)) + 1;
  for (const Direction direction : DIRECTIONS) {
    const CellCode next = neighbour(index, cell, direction);
    if (next == NO_CELL || next == package || block_value(values, slot(next)) != WALK_PENDING) continue;
    block_entry(values, slot(next)) = reached;
    fill.queue.push_back(next);
  }
  return true;
}

// The key of a (package cell, goal) pair; both are cell numbers of the map.
int64_t walk_key(const GridIndex& index, CellCode package, int64_t goal) {
  return static_cast<int64_t>(package) * index.cells + goal;
}

}  // namespace

WalkTable& walk_distances(WalkTables& cache, const GridIndex& index, PushTable& pushes, CellCode package,
                          uint64_t cache_bytes, uint64_t whole_entries) {
  const int64_t key = walk_key(index, package, pushes.goal);
  if (WalkTable* known = find_goal_table(cache, key)) return *known;
  // A table holds its values and its queue: 4 + 4 bytes per cell.
  const size_t bytes = slot(index.cells) * 8;
  WalkTable& table =
      claim_goal_table(cache, key, std::max<size_t>(4, static_cast<size_t>(cache_bytes / std::max<size_t>(1, bytes))));
  start_walks(table, index, pushes, package, slot(index.cells) <= whole_entries);
  return table;
}

int32_t settle_walk(WalkTable& table, const GridIndex& index, CellCode robot) {
  const CellCode package = static_cast<CellCode>(table.goal / index.cells);
  while (block_value(table.values, slot(robot)) == WALK_PENDING && advance_walks(table, index, package)) {
  }
  // Once the search has ended, no cell it never reached lies beside a side that can reach the goal.
  if (block_value(table.values, slot(robot)) == WALK_PENDING) block_entry(table.values, slot(robot)) = WALK_UNREACHABLE;
  return block_value(table.values, slot(robot));
}
