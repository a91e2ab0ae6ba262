#include "lifelong/detour_distances.h"

#include <array>

#include "lifelong/side_distances.h"

bool detour_table(DistanceTables& tables, int32_t goal, const std::vector<uint8_t>& walls, DistanceTable& table) {
  const CompetitionMap& map = *tables.map;
  table.assign(map.free.size() * 4, TOO_FAR);
  const auto open = [&](int32_t cell) { return cell != NOWHERE && !walls[static_cast<size_t>(cell)]; };
  if (!is_open(map, goal) || walls[static_cast<size_t>(goal)]) return false;
  constexpr size_t RING = AROUND_LIMIT + 1;
  std::array<std::vector<int32_t>, RING> buckets;
  size_t pending = 0;
  for (int side = 0; side < 4; ++side)
    if (open(pushing_cell(map, goal, side))) {
      table[static_cast<size_t>(goal) * 4 + static_cast<size_t>(side)] = 0;
      buckets[0].push_back(goal * 4 + side);
      ++pending;
    }
  for (uint32_t cost = 0; pending > 0; ++cost) {
    std::vector<int32_t>& bucket = buckets[cost % RING];
    for (size_t i = 0; i < bucket.size(); ++i) {
      const int32_t state = bucket[i];
      --pending;
      if (table[static_cast<size_t>(state)] != cost) continue;
      const int32_t cell = state / 4;
      const int side = state % 4;
      const auto relax = [&](int32_t into, uint32_t next_cost) {
        if (next_cost >= TOO_FAR - 1 || next_cost >= table[static_cast<size_t>(into)]) return;
        table[static_cast<size_t>(into)] = static_cast<uint16_t>(next_cost);
        buckets[next_cost % RING].push_back(into);
        ++pending;
      };
      // The package came from `before` pushed by a robot on the cell behind it.
      const int32_t before = pushing_cell(map, cell, side);
      if (open(before) && open(pushing_cell(map, before, side))) relax(before * 4 + side, cost + 1);
      for (int other = 0; other < 4; ++other) {
        if (other == side || !open(pushing_cell(map, cell, other))) continue;
        const uint16_t walk = around_cost(tables, cell, other, side);
        if (walk != TOO_FAR) relax(cell * 4 + other, cost + walk);
      }
    }
    bucket.clear();
  }
  return true;
}
