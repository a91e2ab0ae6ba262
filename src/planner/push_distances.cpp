#include "planner/push_distances.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// A cell's four side entries lie in one block.
static_assert(BLOCK_ENTRIES % 4 == 0);

// How many tables of `bytes` each fit in `cache_bytes`, and always a few.
size_t table_limit(uint64_t cache_bytes, size_t bytes) {
  return std::max<size_t>(4, static_cast<size_t>(cache_bytes / std::max<size_t>(1, bytes)));
}

// Dial's algorithm over (package cell, robot side) with the values E(p, s) =
// the bound with the robot on side s, not yet committed to a side: 0 on the
// goal, else the least of pushes(p, t) + (t == s ? 0 : w) over the sides t of
// s's group, where w is the side walk from s to t. A push from side t of p
// ends on side t of the cell beyond, so pushes(p, t) = 1 + E(beyond, t), and
// edges weigh 1, or 1 + w with w at most SIDE_WALK_CAP: PUSH_BUCKETS buckets
// of the queue suffice. Entries reach a bucket other than the one being settled,
// so a bucket does not grow while it is worked through.
void start_pushes(PushTable& table, const GridIndex& index, CellCode goal, bool whole) {
  PushFill& fill = table.extra;
  reset_blocks(table.values, slot(index.cells) * 4, PUSHES_PENDING, whole);
  reset_blocks(fill.values, slot(index.cells) * 4, int32_t{-1}, whole);
  fill.buckets.resize(PUSH_BUCKETS);
  for (std::vector<int32_t>& bucket : fill.buckets) bucket.clear();
  fill.next = 0;
  fill.value = 0;
  fill.empty = 0;
  fill.done = false;
  for (const Direction side : DIRECTIONS) {
    if (neighbour(index, goal, side) == NO_CELL) continue;
    block_entry(fill.values, side_slot(goal, side)) = 0;
    fill.buckets[0].push_back(static_cast<int32_t>(side_slot(goal, side)));
  }
}

// Settles the next queued state, whose push sets entry `settled`; false when the search has ended.
bool advance_pushes(PushTable& table, const GridIndex& index, size_t& settled) {
  PushFill& fill = table.extra;
  const std::vector<uint8_t>& side_group = index.groups.side_group;
  for (;;) {
    if (fill.empty >= PUSH_BUCKETS) {
      fill.done = true;
      return false;
    }
    std::vector<int32_t>& bucket = fill.buckets[static_cast<size_t>(fill.value) % PUSH_BUCKETS];
    if (fill.next == 0 && bucket.empty()) {
      ++fill.empty;
      ++fill.value;
      continue;
    }
    fill.empty = 0;
    if (fill.next == bucket.size()) {
      bucket.clear();
      fill.next = 0;
      ++fill.value;
      continue;
    }
    // A state reached again with a smaller value is taken at that value
    // first; when it comes up again its push is written, so it is skipped below.
    const int32_t state = bucket[fill.next++];
    const int32_t value = fill.value;
    const CellCode package = state / 4;
    const Direction side = DIRECTIONS[static_cast<size_t>(state % 4)];
    // The push that ended here came from the package on the robot's present
    // cell, with the robot one further cell in the same direction.
    const CellCode before = neighbour(index, package, side);
    const CellCode pusher = neighbour(index, before, side);
    if (pusher == NO_CELL) continue;
    // The four entries of a cell share a block. A pending push is written
    // now, and any other has been written before, so taking the block wastes nothing.
    uint16_t& push = block_span(table.values, side_slot(before, side))[0];
    if (push != PUSHES_PENDING) continue;
    push = value + 1 >= PUSHES_CAP ? PUSHES_CAP : static_cast<uint16_t>(value + 1);
    settled = side_slot(before, side);
    int32_t* const known = block_span(fill.values, side_slot(before, Direction::Up));
    const uint8_t group = side_group[side_slot(before, side)];
    for (const Direction other : DIRECTIONS) {
      if (side_group[side_slot(before, other)] != group) continue;
      const int32_t reached = value + 1 + (other == side ? 0 : side_walk(index.side_walks, before, other, side));
      int32_t& best = known[direction_index(other)];
      if (best != -1 && best <= reached) continue;
      best = reached;
      fill.buckets[static_cast<size_t>(reached) % PUSH_BUCKETS].push_back(
          static_cast<int32_t>(side_slot(before, other)));
    }
    return true;
  }
}

}  // namespace

PushTable& push_distances(PushTables& cache, const GridIndex& index, CellCode goal, uint64_t cache_bytes,
                          uint64_t whole_entries) {
  if (PushTable* known = find_goal_table(cache, goal)) return *known;
  // A table holds its values and its search's values: at most 2 + 4 bytes per entry.
  PushTable& table = claim_goal_table(cache, goal, table_limit(cache_bytes, slot(index.cells) * 4 * 6));
  start_pushes(table, index, goal, slot(index.cells) * 4 <= whole_entries);
  return table;
}

uint16_t settle_push(PushTable& table, const GridIndex& index, size_t entry) {
  // Entries leave PUSHES_PENDING only as the search settles them, one by one.
  size_t settled = block_value(table.values, entry) == PUSHES_PENDING ? SIZE_MAX : entry;
  while (settled != entry && !table.extra.done && advance_pushes(table, index, settled)) {
  }
  // Once the search has ended, nothing it never reached can reach the goal.
  if (block_value(table.values, entry) == PUSHES_PENDING) block_entry(table.values, entry) = PUSHES_UNREACHABLE;
  return block_value(table.values, entry);
}

bool settle_push_or_stop(PushTable& table, const GridIndex& index, size_t entry, CallStop& stop) {
  size_t settled = block_value(table.values, entry) == PUSHES_PENDING ? SIZE_MAX : entry;
  uint64_t advances = 1;
  while (settled != entry && !table.extra.done && advance_pushes(table, index, settled))
    if (stop_now(stop, advances++)) return false;
  if (block_value(table.values, entry) == PUSHES_PENDING) block_entry(table.values, entry) = PUSHES_UNREACHABLE;
  return true;
}

GoalTable<uint8_t>& pair_distances(GoalTables<uint8_t>& cache, TableScratch& scratch, const GridIndex& index,
                                   CellCode goal, uint64_t cache_bytes) {
  if (GoalTable<uint8_t>* known = find_goal_table(cache, goal)) return *known;
  GoalTable<uint8_t>& table =
      claim_goal_table(cache, goal, table_limit(cache_bytes, slot(index.cells) * slot(index.cells)));
  fill_pair_moves(table.values, scratch.queue, {index.cells, index.neighbours.data(), index.free.data()}, goal);
  return table;
}

GoalTable<uint8_t>* known_pair_distances(GoalTables<uint8_t>& cache, CellCode goal) {
  return find_goal_table(cache, goal);
}
