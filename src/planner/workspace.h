// What a Planner keeps between calls: the index of the last map, the per-goal
// tables that depend only on that map and a goal, the index of one call's
// constraints and the containers of the searches. Every container is emptied
// and reused, never shrunk, so a run allocates only while its largest search
// grows them; the goal tables are forgotten when a call brings another map.
#pragma once

#include <memory>

#include "planner/arrival_layers.h"
#include "planner/call_stop.h"
#include "planner/constraint_index.h"
#include "planner/goal_tables.h"
#include "planner/grid_index.h"
#include "planner/push_distances.h"
#include "planner/search_scratch.h"
#include "planner/walk_bound.h"

struct Workspace {
  GridIndex grid;
  // Made anew whenever the grid is rebuilt for another map: what the planner
  // builds for one map holds its token, so that it is never read on another.
  std::shared_ptr<const int> map_token;
  PushTables push_tables;
  GoalTables<uint8_t> pair_tables;
  WalkTables walk_tables;
  TableScratch table_scratch;
  ConstraintIndex constraints;
  PushScratch push;
  IdleScratch idle;
  LayerScratch layers;
  CallStop stop;  // the current call's deadline
};
