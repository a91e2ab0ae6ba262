// A small cache of per-goal tables of 16-bit values (distances to a goal), so
// that the same robots planned again and again reuse their goal's table. When
// the cache is full the least recently used table is refilled. Tables depend
// on the map too; the owner forgets them all when the map changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct GoalTable {
  int32_t goal = -1;  // -1: unused
  uint64_t last_use = 0;
  std::vector<uint16_t> values;
};

struct GoalTables {
  std::vector<GoalTable> tables;
  uint64_t clock = 0;
};

// Drops every table; keeps their storage.
void forget_goal_tables(GoalTables& cache);

// The table for `goal`, or nullptr when there is none.
const std::vector<uint16_t>* find_goal_table(GoalTables& cache, int32_t goal);

// A table to fill for `goal`: an unused one, a new one while fewer than
// `limit` exist, or else the least recently used one.
GoalTable& claim_goal_table(GoalTables& cache, int32_t goal, size_t limit);
