#include "planner/push_distances.h"

#include <algorithm>
#include <cstddef>

namespace {

size_t at(int32_t value) { return static_cast<size_t>(value); }

// Keeps at most about 64 MiB of tables of `bytes` each, and always a few.
size_t table_limit(size_t bytes) { return std::max<size_t>(4, (size_t{64} << 20) / std::max<size_t>(1, bytes)); }

// Dial's algorithm over (package cell, robot side) with the values E(p, s) =
// the bound with the robot on side s, not yet committed to a side: 0 on the
// goal, else the least of pushes(p, t) + (t == s ? 0 : 2) over the sides t of
// s's group. A push from side t of p ends on side t of the cell beyond, so
// pushes(p, t) = 1 + E(beyond, t), and edges weigh 1 or 3: four buckets of
// the queue suffice. Entries reach a bucket other than the one being settled,
// so a bucket does not grow while it is worked through.
void start_pushes(PushTable& table, const GridIndex& index, int32_t goal) {
  PushFill& fill = table.extra;
  fill.index = &index;
  table.values.assign(at(index.cells) * 4, PUSHES_PENDING);
  fill.values.assign(at(index.cells) * 4, -1);
  for (std::vector<int32_t>& bucket : fill.buckets) bucket.clear();
  fill.next = 0;
  fill.value = 0;
  fill.empty = 0;
  fill.done = false;
  for (int32_t side = 0; side < 4; ++side) {
    if (index.neighbours[at(goal) * 4 + at(side)] == NO_CELL) continue;
    fill.values[at(goal) * 4 + at(side)] = 0;
    fill.buckets[0].push_back(goal * 4 + side);
  }
}

// Settles the next queued state; false when the search has ended.
bool advance_pushes(PushTable& table) {
  PushFill& fill = table.extra;
  const std::vector<int32_t>& neighbours = fill.index->neighbours;
  const std::vector<uint8_t>& side_group = fill.index->groups.side_group;
  for (;;) {
    if (fill.empty >= 4) {
      fill.done = true;
      return false;
    }
    std::vector<int32_t>& bucket = fill.buckets[at(fill.value % 4)];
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
    const int32_t state = bucket[fill.next++];
    const int32_t value = fill.value;
    if (fill.values[at(state)] != value) continue;  // reached again later with a smaller value
    const int32_t package = state / 4;
    const int32_t side = state % 4;
    // The push that ended here came from the package on the robot's present
    // cell, with the robot one further cell in the same direction.
    const int32_t before = neighbours[at(package) * 4 + at(side)];
    const int32_t pusher = neighbours[at(before) * 4 + at(side)];
    if (pusher == NO_CELL) continue;
    uint16_t& push = table.values[at(before) * 4 + at(side)];
    if (push != PUSHES_PENDING) continue;
    push = value + 1 >= PUSHES_CAP ? PUSHES_CAP : static_cast<uint16_t>(value + 1);
    const uint8_t group = side_group[at(before) * 4 + at(side)];
    for (int32_t other = 0; other < 4; ++other) {
      if (side_group[at(before) * 4 + at(other)] != group) continue;
      const int32_t reached = value + (other == side ? 1 : 3);
      int32_t& known = fill.values[at(before) * 4 + at(other)];
      if (known != -1 && known <= reached) continue;
      known = reached;
      fill.buckets[at(reached % 4)].push_back(before * 4 + other);
    }
    return true;
  }
}

// Queue entries pack (package, robot) as package << 16 | robot: pair tables
// exist only for maps of at most PAIR_TABLE_CELLS (< 2^16) cells.
void fill_pairs(std::vector<uint8_t>& steps, std::vector<int32_t>& queue, const GridIndex& index, int32_t goal) {
  const std::vector<int32_t>& neighbours = index.neighbours;
  const size_t cells = at(index.cells);
  steps.assign(cells * cells, PAIRS_UNREACHABLE);
  queue.clear();
  for (int32_t robot = 0; robot < index.cells; ++robot) {
    if (robot == goal || !is_free_code(index, robot)) continue;
    steps[at(goal) * cells + at(robot)] = 0;
    queue.push_back(goal << 16 | robot);
  }
  auto reach = [&](int32_t package, int32_t robot, uint8_t value) {
    uint8_t& slot = steps[at(package) * cells + at(robot)];
    if (slot != PAIRS_UNREACHABLE) return;
    slot = value;
    queue.push_back(package << 16 | robot);
  };
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t package = queue[head] >> 16;
    const int32_t robot = queue[head] & 0xFFFF;
    const uint8_t known = steps[at(package) * cells + at(robot)];
    const uint8_t next = known >= PAIRS_CAP ? PAIRS_CAP : static_cast<uint8_t>(known + 1);
    const int32_t* around = &neighbours[at(robot) * 4];
    for (int32_t direction = 0; direction < 4; ++direction) {
      const int32_t came_from = around[direction];
      if (came_from == NO_CELL) continue;
      // A plain step from a neighbour that is not the package's cell.
      if (came_from != package) reach(package, came_from, next);
      // A push: the package stood on the robot's cell and went on in this direction.
      if (around[opposite(direction)] == package) reach(robot, came_from, next);
    }
  }
}

}  // namespace

PushTable& push_distances(PushTables& cache, const GridIndex& index, int32_t goal) {
  if (PushTable* known = find_goal_table(cache, goal)) return *known;
  // A table holds its values and its search's values: 2 + 4 bytes per entry.
  PushTable& table = claim_goal_table(cache, goal, table_limit(at(index.cells) * 4 * 6));
  start_pushes(table, index, goal);
  return table;
}

uint16_t settle_push(PushTable& table, size_t slot) {
  while (table.values[slot] == PUSHES_PENDING && !table.extra.done && advance_pushes(table)) {
  }
  // Once the search has ended, nothing it never reached can reach the goal.
  if (table.values[slot] == PUSHES_PENDING) table.values[slot] = PUSHES_UNREACHABLE;
  return table.values[slot];
}

GoalTable<uint8_t>& pair_distances(GoalTables<uint8_t>& cache, TableScratch& scratch, const GridIndex& index,
                                   int32_t goal) {
  if (GoalTable<uint8_t>* known = find_goal_table(cache, goal)) return *known;
  GoalTable<uint8_t>& table = claim_goal_table(cache, goal, table_limit(at(index.cells) * at(index.cells)));
  fill_pairs(table.values, scratch.queue, index, goal);
  return table;
}

GoalTable<uint8_t>* known_pair_distances(GoalTables<uint8_t>& cache, int32_t goal) {
  return find_goal_table(cache, goal);
}
