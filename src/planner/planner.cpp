#include "planner/planner.h"

#include <algorithm>
#include <utility>

#include "planner/earliest_arrival.h"
#include "planner/grid_index.h"
#include "planner/idle_search.h"
#include "planner/layered_path.h"
#include "planner/layered_reach.h"
#include "planner/push_bound.h"
#include "planner/push_distances.h"
#include "planner/push_search.h"
#include "planner/workspace.h"

Planner::Planner() : Planner(PlannerOptions{}) {}
Planner::Planner(PlannerOptions chosen) : options(chosen), workspace(std::make_unique<Workspace>()) {}
Planner::~Planner() = default;
Planner::Planner(Planner&& other) noexcept = default;
Planner& Planner::operator=(Planner&& other) noexcept = default;

namespace {

// Whether a goal's searches have cost enough to pay for its pair table.
bool pair_table_worth(const PlannerOptions& options, const GridIndex& grid, const PushTable& pushes) {
  const uint64_t cells = static_cast<uint64_t>(grid.cells);
  return pushes.work >=
         std::max(options.pair_table_min_work, cells * cells / std::max<uint64_t>(1, options.pair_table_work_divisor));
}

// The goal's exact pair distances when the map is small enough and they are
// built or worth building now, else nullptr.
const std::vector<uint8_t>* pair_table(Workspace& work, const PlannerOptions& options, const PushTable& pushes,
                                       CellCode goal) {
  const GridIndex& grid = work.grid;
  const int32_t most = std::min(options.pair_table_cells, PAIR_TABLE_MOST_CELLS);
  if (grid.cells > most || options.pair_tables == PairTables::Never) return nullptr;
  if (GoalTable<uint8_t>* known = known_pair_distances(work.pair_tables, goal)) return &known->values;
  if (options.pair_tables != PairTables::Always && !pair_table_worth(options, grid, pushes)) return nullptr;
  return &pair_distances(work.pair_tables, work.table_scratch, grid, goal, options.goal_table_bytes).values;
}

// After `arrival_give_ups` give-ups in a row for a goal the next
// `arrival_pause` calls skip the earliest-arrival search; then it is tried
// again. The goal's push table counts this in `misses`.
bool arrival_worth_trying(const PlannerOptions& options, PushTable& table) {
  if (options.pair_tables == PairTables::Always || table.misses < options.arrival_give_ups) return true;
  if (++table.misses < options.arrival_give_ups + options.arrival_pause) return false;
  table.misses = options.arrival_give_ups - 1;
  return true;
}

// A robot with a package, which does not start on the goal: the bounds, then
// the sweep or the earliest-arrival search, then the search itself.
std::optional<Path> plan_push(Workspace& work, const PlannerOptions& options, PlannerStats& stats,
                              const CallCells& call, Cell goal) {
  const GridIndex& grid = work.grid;
  // The package only ever moves onto free cells, so it can never reach a goal that is not one.
  if (!is_free_code(grid, call.goal)) return std::nullopt;
  const int64_t horizon = search_horizon(grid);

  PushTable& pushes =
      push_distances(work.push_tables, grid, call.goal, options.goal_table_bytes, options.whole_table_entries);
  PushBounds bounds{.pushes = &pushes, .pairs = pair_table(work, options, pushes, call.goal), .cells = grid.cells};
  if (bounds.pairs == nullptr && options.walk_bounds && is_free_code(grid, call.package)) {
    bounds.walks = &walk_distances(work.walk_tables, grid, pushes, call.package, options.goal_table_bytes,
                                   options.whole_table_entries);
    bounds.walk_package = call.package;
  }

  // With pair distances the layered sweep finds the earliest arrival, or that
  // there is none, and the search's own path is chosen from its layers; a
  // sweep that would cost too much leaves the call to the search.
  if (bounds.pairs != nullptr && options.sweep_cap != 0) {
    const Reach reach = layered_reach(work, options, stats, call, bounds, horizon);
    if (reach.end == ReachEnd::None) return std::nullopt;
    if (reach.end == ReachEnd::Found)
      return layered_path(grid, work.constraints, call, work.push.reach, reach.time, goal);
  }

  // Knowing the answer's arrival time T lets the search drop every state that
  // cannot arrive by T; nothing else changes.
  int64_t limit = horizon;
  if (arrival_worth_trying(options, pushes)) {
    const Arrival arrival = earliest_arrival(work, options, stats, call, bounds, horizon);
    if (arrival.end == ArrivalEnd::None) return std::nullopt;
    if (arrival.end == ArrivalEnd::Found) limit = arrival.time;
    pushes.misses = arrival.end == ArrivalEnd::Capped ? pushes.misses + 1 : 0;
  }
  const uint64_t before = stats.push_expansions;
  std::optional<Path> path = push_search(work, options, stats, call, goal, bounds, limit);
  pushes.work += stats.push_expansions - before;
  return path;
}

// The planner's tables for `map`, rebuilt when it differs from the last map.
Workspace& workspace_for(Planner& planner, const CellMap& map) {
  if (!planner.workspace) planner.workspace = std::make_unique<Workspace>();
  Workspace& work = *planner.workspace;
  if (refresh_grid_index(work.grid, map)) {
    forget_goal_tables(work.push_tables);
    forget_goal_tables(work.pair_tables);
    forget_goal_tables(work.walk_tables);
  }
  return work;
}

}  // namespace

std::optional<Path> plan_robot(Planner& planner, const CellMap& map, const Task& task,
                               std::span<const Constraint> constraints, PlannerStats& stats) {
  ++stats.calls;
  // Both answers need no search: the idle search accepts its start when no
  // constraint lies in the future, the push search when the package already
  // stands on the goal.
  if (task.package && *task.package == task.goal) return Path{{task.start, *task.package}};
  int32_t last_time = 0;
  for (const Constraint& constraint : constraints) last_time = std::max(last_time, constraint.time);
  if (!task.package && last_time <= 0) return Path{{task.start, task.start}};

  Workspace& work = workspace_for(planner, map);
  const CallCells call = prepare_call(work.grid, task.start, task.package, task.goal);
  load_constraints(work.constraints, work.grid, call, constraints, planner.options.dense_constraint_bits);
  if (!task.package) return idle_search(work, stats, call, last_time);
  // The start's package cell is its own code, and the goal's may be too.
  if (call.package == call.goal) return Path{{call.start_cell, call.package_cell}};
  return plan_push(work, planner.options, stats, call, task.goal);
}

bool can_push_alone(Planner& planner, const CellMap& map, const Task& task) {
  if (!task.package || *task.package == task.goal) return true;
  Workspace& work = workspace_for(planner, map);
  const CallCells call = prepare_call(work.grid, task.start, task.package, task.goal);
  if (call.package == call.goal) return true;
  if (!is_free_code(work.grid, call.goal)) return false;
  PushTable& pushes = push_distances(work.push_tables, work.grid, call.goal, planner.options.goal_table_bytes,
                                     planner.options.whole_table_entries);
  PushBounds bounds{.pushes = &pushes, .pairs = nullptr, .cells = work.grid.cells};
  return start_bound(work.grid, bounds, call).steps != UNREACHABLE;
}
