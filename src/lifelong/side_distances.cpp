/*
 * Builds tables of push distances to a goal with two nested searches. A small search round a
 * single package fills rows of `around` when they are first asked for, and a backward search from
 * the goal uses those walks to join the four pushing sides of a cell. The backward search keeps
 * its whole position in a TableBuild, so a build in `side_building` can stop when the allowance
 * ends, go on at a later call and move to `side` when done.
 */
#include "lifelong/side_distances.h"

#include <algorithm>
#include <array>

namespace {

// Marks a walk not searched yet; it must differ from a real walk, at most 64 steps, and from
// TOO_FAR, which is a settled answer.
constexpr uint16_t NOT_YET = TOO_FAR - 1;

void start_local_search(DistanceTables& tables) {
  const size_t cells = tables.map->free.size();
  if (tables.stamp.size() != cells) {
    tables.stamp.assign(cells, 0);
    tables.depth.assign(cells, 0);
    tables.stamp_now = 0;
  }
  // A cell counts as visited when its stamp equals the current number, so a new search needs no
  // clearing. When the number wraps to 0, old stamps could match again, hence the refill and the
  // restart at 1.
  if (++tables.stamp_now == 0) {
    std::fill(tables.stamp.begin(), tables.stamp.end(), 0);
    tables.stamp_now = 1;
  }
}

// One breadth-first search from side `from`, round the package, settles its walks to the three other sides.
void settle_around(DistanceTables& tables, int32_t package, int from) {
  const CompetitionMap& map = *tables.map;
  uint16_t* row = &tables.around[static_cast<size_t>(package) * 16 + static_cast<size_t>(from) * 4];
  std::array<int32_t, 4> side_cells{};
  int wanted = 0;
  for (int side = 0; side < 4; ++side) {
    side_cells[static_cast<size_t>(side)] = pushing_cell(map, package, side);
    // Overwrites the whole row first, so a side that is blocked or not reached keeps TOO_FAR as
    // its answer and the row is not searched again.
    row[side] = side == from ? 0 : TOO_FAR;
    if (side != from && side_cells[static_cast<size_t>(side)] != NOWHERE) ++wanted;
  }
  const int32_t start = side_cells[static_cast<size_t>(from)];
  if (start == NOWHERE || wanted == 0) return;
  start_local_search(tables);
  std::vector<int32_t>& queue = tables.queue;
  queue.clear();
  queue.push_back(start);
  tables.stamp[static_cast<size_t>(start)] = tables.stamp_now;
  tables.depth[static_cast<size_t>(start)] = 0;
  tables.stamp[static_cast<size_t>(package)] = tables.stamp_now;  // never walked through
  for (size_t head = 0; head < queue.size() && wanted > 0; ++head) {
    const int32_t cell = queue[head];
    const uint16_t depth = tables.depth[static_cast<size_t>(cell)];
    for (int side = 0; side < 4; ++side)
      if (side != from && cell == side_cells[static_cast<size_t>(side)] && row[side] == TOO_FAR) {
        row[side] = depth;
        --wanted;
      }
    // Cells at the limit are still compared with the sides above but not expanded: a walk of 64
    // steps counts, one of 65 does not.
    if (depth >= AROUND_LIMIT) continue;
    for (const Heading d : HEADINGS) {
      const int32_t next = next_cell(map, cell, d);
      if (next == NOWHERE || tables.stamp[static_cast<size_t>(next)] == tables.stamp_now) continue;
      tables.stamp[static_cast<size_t>(next)] = tables.stamp_now;
      tables.depth[static_cast<size_t>(next)] = static_cast<uint16_t>(depth + 1);
      queue.push_back(next);
    }
  }
}

}  // namespace

uint16_t around_cost(DistanceTables& tables, int32_t package, int from, int to) {
  if (tables.around.empty()) tables.around.assign(tables.map->free.size() * 16, NOT_YET);
  // Four sides to start from times four to end on: package 10 from side 2 to side 3 is entry 160 +
  // 8 + 3 = 171.
  const size_t at = static_cast<size_t>(package) * 16 + static_cast<size_t>(from) * 4 + static_cast<size_t>(to);
  if (tables.around[at] == NOT_YET) settle_around(tables, package, from);
  return tables.around[at];
}

namespace {

// 320 buckets. The longest step is a walk of 64 plus a turn, which start_session caps at 255, so
// 319: from cost 10 the furthest entry is 329, in bucket 9, and cannot fall into the bucket being
// read.
constexpr size_t RING = AROUND_LIMIT + 256;

bool open_cell(const std::vector<uint8_t>* walls, int32_t cell) {
  return cell != NOWHERE && (walls == nullptr || !(*walls)[static_cast<size_t>(cell)]);
}

void start_sides(DistanceTables& tables, int32_t goal, const std::vector<uint8_t>* walls, TableBuild& build) {
  const CompetitionMap& map = *tables.map;
  build.table.assign(map.free.size() * 4, TOO_FAR);
  build.buckets.assign(RING, {});
  build.cost = 0;
  build.pending = 0;
  build.head = 0;
  // Leaves nothing pending, so side_search succeeds at once with a table full of TOO_FAR.
  if (!is_open(map, goal) || !open_cell(walls, goal)) return;
  for (int side = 0; side < 4; ++side)
    if (open_cell(walls, pushing_cell(map, goal, side))) {
      build.table[static_cast<size_t>(goal) * 4 + static_cast<size_t>(side)] = 0;
      build.buckets[0].push_back(goal * 4 + side);
      ++build.pending;
    }
}

// Backwards from the goal by Dial's buckets, from where the search stopped:
// a state (cell, side) is reached from (cell - side, side) by a push and
// from (cell, other side) by a walk round and the cell's turn cost; every
// step costs less than AROUND_LIMIT + 256, so that many buckets in a ring
// hold every open cost. False when the allowance (if `metered`) ends it first.
bool side_search(DistanceTables& tables, const std::vector<uint8_t>* walls, TableBuild& build, bool metered) {
  const CompetitionMap& map = *tables.map;
  DistanceTable& table = build.table;
  const auto open = [&](int32_t cell) { return open_cell(walls, cell); };
  while (build.pending > 0) {
    const uint32_t cost = build.cost;
    std::vector<int32_t>& bucket = build.buckets[cost % RING];
    // A bucket may grow while it is read: only by walks round of cost 0, which there are none of.
    for (; build.head < bucket.size(); ++build.head) {
      // Asked before the entry is taken, so a stop leaves `head`, `cost` and `pending` pointing at
      // the same entry for the next call.
      if (metered && !take_work(tables)) return false;
      const int32_t state = bucket[build.head];
      --build.pending;
      // An improved state stays queued under its old cost too. Queued at 12 and then at 9, it is
      // expanded at 9; the entry at 12 no longer matches the table and is skipped.
      if (table[static_cast<size_t>(state)] != cost) continue;
      const int32_t cell = state / 4;
      const int side = state % 4;
      const auto relax = [&](int32_t into, uint32_t next_cost) {
        // Keeps stored costs below both markers, so the narrowing cast loses nothing.
        if (next_cost >= TOO_FAR - 1 || next_cost >= table[static_cast<size_t>(into)]) return;
        table[static_cast<size_t>(into)] = static_cast<uint16_t>(next_cost);
        build.buckets[next_cost % RING].push_back(into);
        ++build.pending;
      };
      // The package came from `before` pushed by a robot on the cell behind it.
      const int32_t before = pushing_cell(map, cell, side);
      // With a heading of one column to the right and the package now in column 5, it came from 4
      // and the robot stood in 3. After the push the robot stands in 4, again behind the package,
      // so the side stays the same.
      if (open(before) && open(pushing_cell(map, before, side)) && push_allowed(tables.lanes, before, cell, side))
        relax(before * 4 + side, cost + 1);
      for (int other = 0; other < 4; ++other) {
        if (other == side || !open(pushing_cell(map, cell, other))) continue;
        // Asked from `other` to `side`, the way the robot really walks, because the search itself
        // runs backwards.
        const uint16_t walk = around_cost(tables, cell, other, side);
        const uint32_t turn = tables.turn_cost.empty() ? 0 : tables.turn_cost[static_cast<size_t>(cell)];
        if (walk != TOO_FAR) relax(cell * 4 + other, cost + walk + turn);
      }
    }
    // The same bucket next serves cost + 320, so it must be empty by then.
    bucket.clear();
    build.head = 0;
    ++build.cost;
  }
  return true;
}

// Moves a finished build into the side tables.
const DistanceTable* finished_sides(DistanceTables& tables, int32_t goal) {
  note_use(tables, goal, true);
  // `goal` must be under way here, as the result of find is used unchecked.
  const auto open = tables.side_building.find(goal);
  DistanceTable& done = tables.side[goal];
  done = std::move(open->second.table);
  tables.side_building.erase(open);
  return &done;
}

}  // namespace

void fill_side_table(DistanceTables& tables, int32_t goal, const std::vector<uint8_t>* walls, DistanceTable& table) {
  TableBuild build;
  start_sides(tables, goal, walls, build);
  side_search(tables, walls, build, false);
  table = std::move(build.table);
}

bool fill_side_table_within(DistanceTables& tables, int32_t goal, const std::vector<uint8_t>* walls,
                            DistanceTable& table) {
  TableBuild build;
  build.table = std::move(table);
  start_sides(tables, goal, walls, build);
  const bool done = side_search(tables, walls, build, true);
  table = std::move(build.table);
  return done;
}

const DistanceTable& side_table(DistanceTables& tables, int32_t goal) {
  auto [slot, made] = tables.side.try_emplace(goal);
  if (made) fill_side_table(tables, goal, nullptr, slot->second);
  return slot->second;
}

// Null means not yet: a build cut short stays in `side_building`, and the next call resumes it.
// Only a new build needs leave from may_start_build.
const DistanceTable* side_table_if_allowed(DistanceTables& tables, int32_t goal) {
  if (auto known = tables.side.find(goal); known != tables.side.end()) {
    note_use(tables, goal, true);
    return &known->second;
  }
  auto open = tables.side_building.find(goal);
  if (open == tables.side_building.end()) {
    if (!may_start_build(tables)) return nullptr;
    open = tables.side_building.try_emplace(goal).first;
    start_sides(tables, goal, nullptr, open->second);
  }
  return side_search(tables, nullptr, open->second, true) ? finished_sides(tables, goal) : nullptr;
}

void grow_open_builds(DistanceTables& tables) {
  // Copied out first because finishing a build erases it from the map being walked; for the same
  // cell the walk table sorts before the side table.
  std::vector<std::pair<int32_t, bool>> open;  // cell, whether a side table
  for (const auto& entry : tables.walk_building) open.push_back({entry.first, false});
  for (const auto& entry : tables.side_building) open.push_back({entry.first, true});
  std::sort(open.begin(), open.end());
  for (const auto& [cell, sides] : open) {
    if (!sides) {
      grow_walk(tables, cell);
    } else if (side_search(tables, nullptr, tables.side_building.find(cell)->second, true)) {
      finished_sides(tables, cell);
    }
  }
}
