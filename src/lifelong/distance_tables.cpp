#include "lifelong/distance_tables.h"

#include "lifelong/grid_moves.h"

namespace {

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
    if (q == stop) return;
    const uint16_t next = saturated(table[static_cast<size_t>(q)] + 1);
    for (int heading = 0; heading < 4; ++heading) {
      const Heading d = HEADINGS[static_cast<size_t>(heading)];
      const int32_t p = next_cell(map, q, {-d.row, -d.column});
      if (p == NOWHERE || table[static_cast<size_t>(p)] != TOO_FAR) continue;
      if (next_cell(map, p, {-d.row, -d.column}) == NOWHERE || !push_allowed(tables.lanes, p, q, heading)) continue;
      table[static_cast<size_t>(p)] = next;
      queue.push_back(p);
    }
  }
}

}  // namespace

const DistanceTable& walk_table(DistanceTables& tables, int32_t target) {
  auto [slot, made] = tables.walk.try_emplace(target);
  if (!made) return slot->second;
  const CompetitionMap& map = *tables.map;
  DistanceTable& table = slot->second;
  table.assign(map.free.size(), TOO_FAR);
  if (!is_open(map, target)) return table;
  std::vector<int32_t>& queue = tables.queue;
  queue.clear();
  table[static_cast<size_t>(target)] = 0;
  queue.push_back(target);
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t cell = queue[head];
    const uint16_t next = saturated(table[static_cast<size_t>(cell)] + 1);
    for (const Heading d : HEADINGS) {
      const int32_t n = next_cell(map, cell, d);
      if (n == NOWHERE || table[static_cast<size_t>(n)] != TOO_FAR) continue;
      table[static_cast<size_t>(n)] = next;
      queue.push_back(n);
    }
  }
  return table;
}

bool take_build(DistanceTables& tables) {
  if (tables.builds_left && *tables.builds_left == 0) return false;
  if (tables.build_until && std::chrono::steady_clock::now() >= *tables.build_until) return false;
  if (tables.builds_left) --*tables.builds_left;
  return true;
}

const DistanceTable* walk_table_if_allowed(DistanceTables& tables, int32_t target) {
  if (auto known = tables.walk.find(target); known != tables.walk.end()) return &known->second;
  return take_build(tables) ? &walk_table(tables, target) : nullptr;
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
  DistanceTable scratch;
  push_search(tables, scratch, to, from);
  const uint16_t d = scratch[static_cast<size_t>(from)];
  if (d == TOO_FAR) return std::nullopt;
  return d;
}

void release_unused(DistanceTables& tables, const std::vector<uint8_t>& keep) {
  for (auto* held : {&tables.walk, &tables.push, &tables.side})
    std::erase_if(*held, [&](const auto& entry) { return !keep[static_cast<size_t>(entry.first)]; });
}
