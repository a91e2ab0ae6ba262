#include <algorithm>

#include "planner/constraint_index.h"
#include "planner/goal_tables.h"
#include "planner/grid_index.h"
#include "planner/idle_search.h"
#include "planner/planner.h"
#include "planner/push_search.h"

std::optional<Path> solve_single(const CellMap& map, Cell start, std::optional<Cell> package, Cell goal,
                                 std::span<const Constraint> constraints, SolveBuffers& buffers) {
  // Both answers need no search: the idle search accepts its start when no
  // constraint lies in the future, the push search when the package already
  // stands on the goal.
  if (package && *package == goal) return Path{{start, *package}};
  int32_t last_time = 0;
  for (const Constraint& constraint : constraints) last_time = std::max(last_time, constraint.time);
  if (!package && last_time <= 0) return Path{{start, start}};

  if (refresh_grid_index(buffers.grid, map)) {
    forget_goal_tables(buffers.push_tables);
    forget_goal_tables(buffers.pair_tables);
  }
  const CallCells call = prepare_call(buffers.grid, start, package, goal);
  load_constraints(buffers.constraints, buffers.grid, call, constraints, buffers.dense_constraint_bits);
  if (package) return push_search(buffers, call, goal);
  return idle_search(buffers, call, last_time);
}
