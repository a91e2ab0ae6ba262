/*
 * Caches tables by goal in a linearly scanned list, where a shared clock stamps each find and
 * claim, so the smallest stamp marks the entry to reuse.
 */
#include "planner/goal_tables.h"

#include <algorithm>

void forget_goal_tables(GoalTables& cache) {
  for (GoalTable& table : cache.tables) table.goal = -1;
}

const std::vector<uint16_t>* find_goal_table(GoalTables& cache, int32_t goal) {
  for (GoalTable& table : cache.tables) {
    if (table.goal == goal) {
      table.last_use = ++cache.clock;
      return &table.values;
    }
  }
  return nullptr;
}

// A reused entry matches the new goal at once but still holds old values, so refill it before the
// next lookup. Growth may invalidate pointers handed out earlier.
GoalTable& claim_goal_table(GoalTables& cache, int32_t goal, size_t limit) {
  GoalTable* chosen = nullptr;
  for (GoalTable& table : cache.tables) {
    if (table.goal == -1) {
      chosen = &table;
      break;
    }
  }
  if (chosen == nullptr) {
    if (cache.tables.size() < std::max<size_t>(limit, 1)) {
      chosen = &cache.tables.emplace_back();
    } else {
      chosen = &*std::min_element(cache.tables.begin(), cache.tables.end(),
                                  [](const GoalTable& a, const GoalTable& b) { return a.last_use < b.last_use; });
    }
  }
  chosen->goal = goal;
  chosen->last_use = ++cache.clock;
  return *chosen;
}
