// SolveBuffers: the planner's scratch state, made once per run and lent to one
// solve_single call at a time. Every container is emptied and reused, never
// shrunk, so a run allocates only while its largest search grows them; the
// tables that depend only on the map and a goal are kept between calls and
// forgotten when a call brings a different map. The counters add up the
// states each kind of search took from its open list and expanded, and the
// states the layered sweeps reached.
#pragma once

#include <cstdint>
#include <vector>

#include "planner/constraint_index.h"
#include "planner/goal_tables.h"
#include "planner/grid_index.h"
#include "planner/push_distances.h"
#include "planner/search_scratch.h"

// When a push search on a small map builds its goal's exact pair table (Always
// also never skips the earliest-arrival search). Results never depend on it;
// tests pick the two extremes.
enum class PairTables { WhenCostly, Always, Never };

// A few times the cost of the searches a sweep replaces.
inline constexpr uint64_t SWEEP_CAP = uint64_t{1} << 16;

struct SolveBuffers {
  PairTables pair_tables_when = PairTables::WhenCostly;
  // The largest bit tables, for generated states and for constraints; larger
  // needs use the hashed ones. Tests set them to 0 to run those.
  uint64_t dense_state_bits = DENSE_STATE_BITS;
  uint64_t dense_constraint_bits = DENSE_CONSTRAINT_BITS;
  // Row words a layered sweep may cost before the push search takes over; tests
  // set 0 to run the search wherever the sweep would.
  uint64_t sweep_cap = SWEEP_CAP;
  uint64_t push_expansions = 0;
  uint64_t idle_expansions = 0;
  uint64_t swept_states = 0;
  GridIndex grid;
  PushTables push_tables;
  GoalTables<uint8_t> pair_tables;
  TableScratch table_scratch;
  ConstraintIndex constraints;
  PushScratch push;
  IdleScratch idle;
};
