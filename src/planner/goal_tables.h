// A small cache of per-goal tables (distances to a goal), so that the same
// robots planned again and again reuse their goal's tables. When the cache is
// full the least recently used table is refilled. Tables depend on the map
// too; the owner forgets them all when the map changes. Each entry also keeps
// two counts its user defines (the work spent on searches for its goal, say),
// so that costlier help is only given to goals that need it. A table's key is
// its goal cell, or a number naming the goal together with another cell.
// Values are a vector, or any container a kind of table prefers (blocks).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// What a kind of table keeps beside its values; most keep nothing.
struct NoExtra {};

template <class Value, class Extra = NoExtra, class Values = std::vector<Value>>
struct GoalTable {
  int64_t goal = -1;  // the key; -1: unused
  uint64_t last_use = 0;
  uint64_t work = 0;
  uint32_t misses = 0;
  Values values;
  Extra extra;
};

template <class Value, class Extra = NoExtra, class Values = std::vector<Value>>
struct GoalTables {
  std::vector<GoalTable<Value, Extra, Values>> tables;
  uint64_t clock = 0;
};

// Drops every table; keeps their storage.
template <class Value, class Extra, class Values>
void forget_goal_tables(GoalTables<Value, Extra, Values>& cache) {
  for (GoalTable<Value, Extra, Values>& table : cache.tables) table.goal = -1;
}

// The table for `goal`, or nullptr when there is none.
template <class Value, class Extra, class Values>
GoalTable<Value, Extra, Values>* find_goal_table(GoalTables<Value, Extra, Values>& cache, int64_t goal) {
  for (GoalTable<Value, Extra, Values>& table : cache.tables) {
    if (table.goal == goal) {
      table.last_use = ++cache.clock;
      return &table;
    }
  }
  return nullptr;
}

// A table to fill for `goal`: an unused one, a new one while fewer than
// `limit` exist, or else the least recently used one.
template <class Value, class Extra, class Values>
GoalTable<Value, Extra, Values>& claim_goal_table(GoalTables<Value, Extra, Values>& cache, int64_t goal, size_t limit) {
  GoalTable<Value, Extra, Values>* chosen = nullptr;
  for (GoalTable<Value, Extra, Values>& table : cache.tables) {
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
                                  [](const GoalTable<Value, Extra, Values>& a,
                                     const GoalTable<Value, Extra, Values>& b) { return a.last_use < b.last_use; });
    }
  }
  chosen->goal = goal;
  chosen->last_use = ++cache.clock;
  chosen->work = 0;
  chosen->misses = 0;
  return *chosen;
}
