/*
 * Breadth-first searches over the free cells give walking and push distances, kept by target cell.
 * A walking table is built whole by an unmetered call, or in parts charged to the step's
 * allowance, an unfinished search keeping its queue position for the next call. Reachability is
 * read from two bits per cell relative to a hub, with a flood as fallback. Push searches and
 * floods share one scratch queue, so none may run inside another. Recorded uses decide which
 * finished tables go first when memory is trimmed.
 */
#include "lifelong/distance_tables.h"

#include <algorithm>

#include "lifelong/grid_moves.h"

namespace {

// Caps at 65534 so that a cell the search has reached never reads as unvisited: 65535 comes out as
// 65534.
uint16_t saturated(int32_t distance) { return distance >= TOO_FAR ? TOO_FAR - 1 : static_cast<uint16_t>(distance); }

// Backwards from the goal: a package reaches cell q by a push from p = q - d
// when the robot can stand on p - d. `stop` ends the search once reached.
void push_search(DistanceTables& tables, DistanceTable& table, int32_t goal, int32_t stop) {
  const CompetitionMap& map = *tables.map;
  table.assign(map.free.size(), TOO_FAR);
  if (!is_open(map, goal)) return;
  std::vector<int32_t>& queue = tables.queue;
  queue.clear();
  table[static_cast<size_t>(goal)] = 0;
  queue.push_back(goal);
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t q = queue[head];
    // Breadth-first order makes the distance of `stop` final here, but farther cells may still be
    // unset. NOWHERE matches no cell, so passing it fills the whole table.
    if (q == stop) return;
    const uint16_t next = saturated(table[static_cast<size_t>(q)] + 1);
    for (int heading = 0; heading < 4; ++heading) {
      const Heading d = HEADINGS[static_cast<size_t>(heading)];
      const int32_t p = next_cell(map, q, {-d.row, -d.column});
      if (p == NOWHERE || table[static_cast<size_t>(p)] != TOO_FAR) continue;
      // For a push to the right, p lies left of q and the robot needs the cell left of p. The
      // lanes are asked about the push from p to q, although the search runs backwards.
      if (next_cell(map, p, {-d.row, -d.column}) == NOWHERE || !push_allowed(tables.lanes, p, q, heading)) continue;
      table[static_cast<size_t>(p)] = next;
      queue.push_back(p);
    }
  }
}

}  // namespace

namespace {

constexpr uint32_t CLOCK_EVERY = 256;

// A blocked target leaves the queue empty, so the search that follows ends at once with every cell
// at TOO_FAR.
void start_walk(const CompetitionMap& map, int32_t target, TableBuild& build) {
  build.table.assign(map.free.size(), TOO_FAR);
  build.queue.clear();
  build.head = 0;
  if (!is_open(map, target)) return;
  build.table[static_cast<size_t>(target)] = 0;
  build.queue.push_back(target);
}

// The breadth-first search from where it stopped; false when the allowance (if `metered`) ends it first.
bool walk_search(DistanceTables& tables, TableBuild& build, bool metered) {
  const CompetitionMap& map = *tables.map;
  DistanceTable& table = build.table;
  for (; build.head < build.queue.size(); ++build.head) {
    // Work is taken before the cell is read, and `head` moves on only after its neighbours are
    // done, so a refused cell is the first one settled on resuming.
    if (metered && !take_work(tables)) return false;
    const int32_t cell = build.queue[build.head];
    const uint16_t next = saturated(table[static_cast<size_t>(cell)] + 1);
    for (const Heading d : HEADINGS) {
      const int32_t n = next_cell(map, cell, d);
      if (n == NOWHERE || table[static_cast<size_t>(n)] != TOO_FAR) continue;
      table[static_cast<size_t>(n)] = next;
      build.queue.push_back(n);
    }
  }
  return true;
}

}  // namespace

// Builds the whole table at once, whatever the allowance. The shared queue is lent to the build
// and handed back so its memory is reused.
const DistanceTable& walk_table(DistanceTables& tables, int32_t target) {
  auto [slot, made] = tables.walk.try_emplace(target);
  if (!made) return slot->second;
  TableBuild build;
  build.queue = std::move(tables.queue);
  start_walk(*tables.map, target, build);
  walk_search(tables, build, false);
  slot->second = std::move(build.table);
  tables.queue = std::move(build.queue);
  return slot->second;
}

// An unset limit does not restrict. `builds_left` is lowered only after the work and clock checks
// pass, so a refusal costs nothing.
bool take_build(DistanceTables& tables) {
  if (tables.builds_left && *tables.builds_left == 0) return false;
  if (tables.work_left && *tables.work_left == 0) return false;
  if (tables.build_until && std::chrono::steady_clock::now() >= *tables.build_until) return false;
  if (tables.builds_left) --*tables.builds_left;
  return true;
}

bool take_work(DistanceTables& tables) {
  if (tables.work_left) {
    if (*tables.work_left == 0) return false;
    --*tables.work_left;
  }
  // The tick advances only while a deadline is set, and carries over between searches, so many
  // short ones still reach a clock reading.
  if (tables.build_until && ++tables.work_tick % CLOCK_EVERY == 0 &&
      std::chrono::steady_clock::now() >= *tables.build_until) {
    // Zeroing the work makes later calls here and in take_build fail without another clock
    // reading, even if no work limit was set before.
    tables.work_left = 0;
    return false;
  }
  return true;
}

bool may_start_build(DistanceTables& tables) {
  return tables.walk_building.size() + tables.side_building.size() < OPEN_BUILDS && take_build(tables);
}

const DistanceTable* grow_walk(DistanceTables& tables, int32_t target) {
  const auto open = tables.walk_building.find(target);
  // A cut search stays in `walk_building` with its progress. Null is also returned when no build
  // to this target is under way.
  if (open == tables.walk_building.end() || !walk_search(tables, open->second, true)) return nullptr;
  note_use(tables, target, false);
  DistanceTable& done = tables.walk[target];
  done = std::move(open->second.table);
  tables.walk_building.erase(open);
  return &done;
}

const DistanceTable* walk_table_if_allowed(DistanceTables& tables, int32_t target) {
  if (auto known = tables.walk.find(target); known != tables.walk.end()) {
    note_use(tables, target, false);
    return &known->second;
  }
  // A build already under way pays for no new build, only for the cells it settles.
  if (!tables.walk_building.contains(target)) {
    if (!may_start_build(tables)) return nullptr;
    start_walk(*tables.map, target, tables.walk_building[target]);
  }
  return grow_walk(tables, target);
}

const DistanceTable& push_table(DistanceTables& tables, int32_t goal) {
  auto [slot, made] = tables.push.try_emplace(goal);
  if (made) push_search(tables, slot->second, goal, NOWHERE);
  return slot->second;
}

std::optional<int32_t> push_length(DistanceTables& tables, int32_t from, int32_t to) {
  if (auto known = tables.push.find(to); known != tables.push.end()) {
    const uint16_t d = known->second[static_cast<size_t>(from)];
    if (d == TOO_FAR) return std::nullopt;
    return d;
  }
  // The search stops at `from`, so this table may be partial and must not be stored in
  // `tables.push`.
  DistanceTable scratch;
  push_search(tables, scratch, to, from);
  const uint16_t d = scratch[static_cast<size_t>(from)];
  if (d == TOO_FAR) return std::nullopt;
  return d;
}

namespace {

constexpr uint8_t TO_HUB = 1;
constexpr uint8_t FROM_HUB = 2;
// Cells tried as the hub at most, evenly through the open cells; the first whose part holds half the
// open cells is taken, else the one with the largest part.
constexpr size_t HUB_TRIES = 8;

uint32_t fresh_reach(DistanceTables& tables) {
  const size_t cells = tables.map->free.size();
  if (tables.reach_stamp.size() != cells) {
    tables.reach_stamp.assign(cells, 0);
    tables.reach_now = 0;
  }
  // Raising the stamp forgets the previous search without clearing the array. When the counter
  // wraps to 0, old stamps could match again, so they are cleared and counting restarts at 1.
  if (++tables.reach_now == 0) {
    std::fill(tables.reach_stamp.begin(), tables.reach_stamp.end(), 0);
    tables.reach_now = 1;
  }
  return tables.reach_now;
}

// The cells a package on `start` can be pushed to (`forward`) or from, each once, in `seen` order;
// stops at `stop`. Calls `keep(cell)` to ask whether to go on through a cell found.
template <typename Keep>
bool push_flood(DistanceTables& tables, int32_t start, bool forward, int32_t stop, const Keep& keep) {
  const CompetitionMap& map = *tables.map;
  const uint32_t now = fresh_reach(tables);
  std::vector<int32_t>& queue = tables.queue;
  queue.clear();
  queue.push_back(start);
  tables.reach_stamp[static_cast<size_t>(start)] = now;
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t cell = queue[head];
    if (cell == stop) return true;
    for (int heading = 0; heading < 4; ++heading) {
      const Heading d = HEADINGS[static_cast<size_t>(heading)];
      const Heading back{-d.row, -d.column};
      // Forward: the package on `cell` goes to `next`, its robot behind it; backward: it came from `next`.
      const int32_t next = next_cell(map, cell, forward ? d : back);
      if (next == NOWHERE || tables.reach_stamp[static_cast<size_t>(next)] == now) continue;
      // `from` and `to` follow the push whichever way the search runs, so one test serves both. On
      // a map 10 wide, searching backwards from cell 25 with heading right gives `next` 24: the
      // push is 24 to 25 and the robot stands on 23.
      const int32_t from = forward ? cell : next;
      const int32_t to = forward ? next : cell;
      if (next_cell(map, from, back) == NOWHERE || !push_allowed(tables.lanes, from, to, heading)) continue;
      tables.reach_stamp[static_cast<size_t>(next)] = now;
      if (keep(next)) queue.push_back(next);
    }
  }
  return false;
}

void make_hub(DistanceTables& tables) {
  const CompetitionMap& map = *tables.map;
  std::vector<int32_t> open;
  for (int32_t cell = 0; cell < static_cast<int32_t>(map.free.size()); ++cell)
    if (is_open(map, cell)) open.push_back(cell);
  tables.hub_reach.assign(map.free.size(), 0);
  std::vector<uint8_t> trial(map.free.size(), 0);
  size_t best = 0;
  for (size_t t = 0; t < HUB_TRIES && !open.empty(); ++t) {
    // With 100 open cells the tries are entries 0, 12, 25, 37, 50, 62, 75 and 87.
    const int32_t hub = open[t * open.size() / HUB_TRIES];
    std::fill(trial.begin(), trial.end(), 0);
    const auto mark = [&](uint8_t bit) {
      return [&trial, bit](int32_t cell) {
        trial[static_cast<size_t>(cell)] |= bit;
        return true;
      };
    };
    // The flood does not pass its start to `keep`, so the hub gets its own bits here.
    trial[static_cast<size_t>(hub)] = TO_HUB | FROM_HUB;
    push_flood(tables, hub, false, NOWHERE, mark(TO_HUB));
    push_flood(tables, hub, true, NOWHERE, mark(FROM_HUB));
    const size_t part = static_cast<size_t>(std::count(trial.begin(), trial.end(), TO_HUB | FROM_HUB));
    if (part > best) {
      best = part;
      tables.hub_reach.swap(trial);
      trial.assign(map.free.size(), 0);
    }
    if (2 * best >= open.size()) break;
  }
}

}  // namespace

bool push_reachable(DistanceTables& tables, int32_t from, int32_t to) {
  if (!is_open(*tables.map, from) || !is_open(*tables.map, to)) return false;
  if (from == to) return true;
  // Made once from the map and lanes. Nothing here rebuilds a table that is not empty, so changing
  // either means emptying `hub_reach` first.
  if (tables.hub_reach.empty()) make_hub(tables);
  const uint8_t starts = tables.hub_reach[static_cast<size_t>(from)];
  const uint8_t ends = tables.hub_reach[static_cast<size_t>(to)];
  if ((starts & TO_HUB) && (ends & FROM_HUB)) return true;
  // A way that never meets the hub's part: a package that cannot reach the hub is pushed forward only
  // over cells that cannot either, and a goal the hub cannot reach is reached only from such cells.
  if (!(starts & TO_HUB))
    return push_flood(tables, from, true, to, [](int32_t) { return true; });
  // The start does reach the hub here, so it is the goal that the hub cannot reach. The search
  // therefore runs backwards from the goal, with `from` as its stop.
  return push_flood(tables, to, false, from, [](int32_t) { return true; });
}

void note_use(DistanceTables& tables, int32_t cell, bool sides) {
  // Cell 7 gets key 14 for walking and 15 for sides. Widening to 64 bits before doubling avoids
  // overflow.
  tables.last_use[int64_t{cell} * 2 + (sides ? 1 : 0)] = ++tables.uses;
}

uint64_t table_bytes(const DistanceTables& tables) {
  uint64_t bytes = 0;
  for (const auto* held : {&tables.walk, &tables.push, &tables.side})
    for (const auto& entry : *held) bytes += entry.second.size() * sizeof(uint16_t);
  return bytes;
}

void evict_tables(DistanceTables& tables, uint64_t most) {
  uint64_t bytes = table_bytes(tables);
  if (bytes <= most) return;
  std::vector<std::pair<uint64_t, int64_t>> by_use;  // last use, key
  for (const auto& entry : tables.walk) by_use.push_back({0, int64_t{entry.first} * 2});
  for (const auto& entry : tables.side) by_use.push_back({0, int64_t{entry.first} * 2 + 1});
  // Tables without a recorded use keep 0 and so are dropped first.
  for (auto& [use, key] : by_use)
    if (const auto known = tables.last_use.find(key); known != tables.last_use.end()) use = known->second;
  std::sort(by_use.begin(), by_use.end());
  for (const auto& [use, key] : by_use) {
    // With `most` at 1000 bytes, trimming starts above 1000 and goes on until 750 or less is held,
    // which leaves room for new tables before the next round.
    if (4 * bytes <= 3 * most) break;
    auto& held = key % 2 ? tables.side : tables.walk;
    const auto table = held.find(static_cast<int32_t>(key / 2));
    bytes -= table->second.size() * sizeof(uint16_t);
    held.erase(table);
    tables.last_use.erase(key);
  }
}

// `keep` is indexed by cell and must cover every stored key. Dropping an unfinished build loses
// its progress but frees its place under OPEN_BUILDS.
void release_unused(DistanceTables& tables, const std::vector<uint8_t>& keep) {
  std::erase_if(tables.last_use, [&](const auto& entry) { return !keep[static_cast<size_t>(entry.first / 2)]; });
  for (auto* held : {&tables.walk_building, &tables.side_building})
    std::erase_if(*held, [&](const auto& entry) { return !keep[static_cast<size_t>(entry.first)]; });
  for (auto* held : {&tables.walk, &tables.push, &tables.side})
    std::erase_if(*held, [&](const auto& entry) { return !keep[static_cast<size_t>(entry.first)]; });
}
