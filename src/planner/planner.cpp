#include "planner/planner.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "planner/arrival_layers.h"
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

// What a call is asked for: its path, or, when `arrival_will_do`, possibly
// only the arrival time, if the path would cost a search of its own after it;
// `arrival` is that time, found by an earlier call under the same constraints;
// no path arrives before `at_least`.
struct Request {
  bool arrival_will_do = false;
  std::optional<int32_t> arrival = {};
  int32_t at_least = 0;
};

// The bounds of a push call: the goal's push distances, with its pair
// distances when there are any, or else the walks around the package's start.
// The first bound asked for settles the push distances of the package's sides,
// which on a big map is a backward search over most of it; settling them here
// first lets a call stop during that search as it would during its own.
bool settle_sides(Workspace& work, const PlannerOptions& options, const CallCells& call) {
  // A package that starts in a wall or off the map has a code of its own,
  // past the table's entries; the search asks for its sides only once it stands on the map.
  if (!is_free_code(work.grid, call.package)) return true;
  PushTable& pushes = push_distances(work.push_tables, work.grid, call.goal, options.goal_table_bytes,
                                     options.whole_table_entries);
  for (const Direction side : DIRECTIONS)
    if (neighbour(work.grid, call.package, side) != NO_CELL &&
        !settle_push_or_stop(pushes, work.grid, side_slot(call.package, side), work.stop))
      return false;
  return true;
}

PushBounds push_bounds(Workspace& work, const PlannerOptions& options, const CallCells& call) {
  const GridIndex& grid = work.grid;
  PushTable& pushes =
      push_distances(work.push_tables, grid, call.goal, options.goal_table_bytes, options.whole_table_entries);
  PushBounds bounds{.pushes = &pushes, .pairs = pair_table(work, options, pushes, call.goal), .cells = grid.cells};
  if (bounds.pairs == nullptr && options.walk_bounds && is_free_code(grid, call.package)) {
    bounds.walks = &walk_distances(work.walk_tables, grid, pushes, call.package, options.goal_table_bytes,
                                   options.whole_table_entries);
    bounds.walk_package = call.package;
  }
  return bounds;
}

// A robot with a package, which does not start on the goal: the bounds, then
// the sweep or the earliest-arrival search, then the search itself.
PlannedArrival plan_push(Workspace& work, const PlannerOptions& options, PlannerStats& stats, const CallCells& call,
                         Cell goal, const Request& request) {
  const GridIndex& grid = work.grid;
  // The package only ever moves onto free cells, so it can never reach a goal that is not one.
  if (!is_free_code(grid, call.goal)) return {};
  const int64_t horizon = search_horizon(grid);

  if (!settle_sides(work, options, call)) return {};
  PushBounds bounds = push_bounds(work, options, call);
  PushTable& pushes = *bounds.pushes;

  // Knowing the answer's arrival time T lets the search drop every state that
  // cannot arrive by T; nothing else changes.
  int64_t limit = horizon;
  if (request.arrival) {
    limit = *request.arrival;
  } else {
    // With pair distances the layered sweep finds the earliest arrival, or
    // that there is none, and the search's own path is chosen from its
    // layers; a sweep that would cost too much leaves the call to the search.
    if (bounds.pairs != nullptr && options.sweep_cap != 0) {
      const Reach reach = layered_reach(work, options, stats, call, bounds, horizon);
      if (reach.end == ReachEnd::None) return {};
      if (reach.end == ReachEnd::Found)
        return {.path = layered_path(grid, work.constraints, call, work.push.reach, reach.time, goal)};
    }
    if (arrival_worth_trying(options, pushes)) {
      const Arrival arrival = earliest_arrival(work, options, stats, call, bounds, horizon, request.at_least);
      if (arrival.end == ArrivalEnd::None) return {};
      pushes.misses = arrival.end == ArrivalEnd::Capped ? pushes.misses + 1 : 0;
      if (arrival.end == ArrivalEnd::Found) {
        if (request.arrival_will_do) return {.arrival = arrival.time};
        limit = arrival.time;
      }
    }
  }
  const uint64_t before = stats.push_expansions;
  std::optional<Path> path = push_search(work, options, stats, call, goal, bounds, limit);
  pushes.work += stats.push_expansions - before;
  return {.path = std::move(path)};
}

// The planner's tables for `map`, rebuilt when it differs from the last map.
// The map's tables are built at a call's first question on a new map, which
// on a big map takes as long as many searches; `stop`, when given, can end the
// build, and the workspace is then left to be built again.
Workspace& workspace_for(Planner& planner, const CellMap& map, CallStop* stop = nullptr) {
  if (!planner.workspace) planner.workspace = std::make_unique<Workspace>();
  Workspace& work = *planner.workspace;
  if (refresh_grid_index(work.grid, map, stop) || !work.map_token) {
    work.map_token = std::make_shared<const int>(0);
    forget_goal_tables(work.push_tables);
    forget_goal_tables(work.pair_tables);
    forget_goal_tables(work.walk_tables);
  }
  return work;
}

// A task with a push to plan: a package that does not start on the goal.
bool plans_push(const Task& task) { return task.package && *task.package != task.goal; }

// Whether a Vertex constraint holds the package's start cell at a step the
// package cannot have left it by. Each move changes the robot's distance to
// any cell by at most one, so the robot first steps into the package's cell,
// pushing it off, no earlier than at step D, the Manhattan distance between
// their start cells; until then the package stands there, and at step D the
// package or the robot does. No path gets past such a constraint, and the
// searches would have to try every way the robot can walk until then to
// find that out.
bool package_pinned(const Task& task, std::span<const Constraint> constraints) {
  const Cell package = *task.package;
  const int64_t distance = std::llabs(static_cast<int64_t>(task.start.row) - package.row) +
                           std::llabs(static_cast<int64_t>(task.start.column) - package.column);
  for (const Constraint& constraint : constraints)
    if (constraint.kind == ConstraintKind::Vertex && constraint.cell == package && constraint.time >= 1 &&
        constraint.time <= distance)
      return true;
  return false;
}

PlannedArrival plan_call(Planner& planner, const CellMap& map, const Task& task,
                         std::span<const Constraint> constraints, PlannerStats& stats, const Request& request) {
  ++stats.calls;
  // Both answers need no search: the idle search accepts its start when no
  // constraint lies in the future, the push search when the package already
  // stands on the goal.
  if (task.package && *task.package == task.goal) return {.path = Path{{task.start, *task.package}}};
  int32_t last_time = 0;
  for (const Constraint& constraint : constraints) last_time = std::max(last_time, constraint.time);
  if (!task.package && last_time <= 0) return {.path = Path{{task.start, task.start}}};
  if (task.package && package_pinned(task, constraints)) return {};

  CallStop stop{.deadline = planner.deadline, .flag = planner.stop};
  Workspace& work = workspace_for(planner, map, &stop);
  if (stop.stopped) {
    ++stats.stopped;
    return {};
  }
  const CallCells call = prepare_call(work.grid, task.start, task.package, task.goal);
  load_constraints(work.constraints, work.grid, call, constraints, planner.options.dense_constraint_bits);
  work.stop = stop;
  PlannedArrival answer;
  if (!task.package) {
    answer.path = idle_search(work, stats, call, last_time);
  } else if (call.package == call.goal) {
    // The start's package cell is its own code, and the goal's may be too.
    answer.path = Path{{call.start_cell, call.package_cell}};
  } else {
    answer = plan_push(work, planner.options, stats, call, task.goal, request);
  }
  if (work.stop.stopped) ++stats.stopped;
  return answer;
}

}  // namespace

std::optional<Path> plan_robot(Planner& planner, const CellMap& map, const Task& task,
                               std::span<const Constraint> constraints, PlannerStats& stats) {
  return plan_call(planner, map, task, constraints, stats, {}).path;
}

PlannedArrival plan_arrival(Planner& planner, const CellMap& map, const Task& task,
                            std::span<const Constraint> constraints, PlannerStats& stats, int32_t at_least) {
  return plan_call(planner, map, task, constraints, stats, {.arrival_will_do = true, .at_least = at_least});
}

std::optional<Path> plan_robot_arriving(Planner& planner, const CellMap& map, const Task& task,
                                        std::span<const Constraint> constraints, int32_t arrival, PlannerStats& stats) {
  return plan_call(planner, map, task, constraints, stats, {.arrival = arrival}).path;
}

bool can_push_alone(Planner& planner, const CellMap& map, const Task& task) {
  if (!plans_push(task)) return true;
  Workspace& work = workspace_for(planner, map);
  const CallCells call = prepare_call(work.grid, task.start, task.package, task.goal);
  if (call.package == call.goal) return true;
  if (!is_free_code(work.grid, call.goal)) return false;
  PushTable& pushes = push_distances(work.push_tables, work.grid, call.goal, planner.options.goal_table_bytes,
                                     planner.options.whole_table_entries);
  PushBounds bounds{.pushes = &pushes, .pairs = nullptr, .cells = work.grid.cells};
  return start_bound(work.grid, bounds, call).steps != UNREACHABLE;
}

namespace {

std::vector<Constraint> sorted_set(std::span<const Constraint> constraints) {
  std::vector<Constraint> sorted(constraints.begin(), constraints.end());
  std::sort(sorted.begin(), sorted.end(), constraint_before);
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return sorted;
}

}  // namespace

std::shared_ptr<const ArrivalLayers> plan_layers(Planner& planner, const CellMap& map, const Task& task,
                                                 std::span<const Constraint> constraints, int32_t arrival,
                                                 PlannerStats& stats) {
  if (!plans_push(task) || arrival < 1) return nullptr;
  Workspace& work = workspace_for(planner, map);
  const CallCells call = prepare_call(work.grid, task.start, task.package, task.goal);
  if (call.package == call.goal || !is_free_code(work.grid, call.goal) || arrival > search_horizon(work.grid))
    return nullptr;
  load_constraints(work.constraints, work.grid, call, constraints, planner.options.dense_constraint_bits);
  work.stop = CallStop{.deadline = planner.deadline, .flag = planner.stop};
  if (!settle_sides(work, planner.options, call)) {
    ++stats.stopped;
    return nullptr;
  }
  PushBounds bounds = push_bounds(work, planner.options, call);
  auto layers = std::make_shared<ArrivalLayers>();
  layers->map_token = work.map_token;
  layers->start = task.start;
  layers->package = *task.package;
  layers->goal = task.goal;
  layers->arrival = arrival;
  layers->constraints = sorted_set(constraints);
  ++stats.layer_builds;
  const bool built = build_layers(*layers, work.grid, work.constraints, call, bounds, work.layers,
                                  planner.options.layer_states, work.stop, stats);
  if (work.stop.stopped) ++stats.stopped;
  if (!built) return nullptr;
  return layers;
}

std::optional<LayeredAnswer> plan_within_layers(Planner& planner, const CellMap& map, const Task& task,
                                                const ArrivalLayers& layers, std::span<const Constraint> constraints,
                                                bool want_path, PlannerStats& stats) {
  if (!plans_push(task) || layers.start != task.start || layers.package != *task.package || layers.goal != task.goal)
    return std::nullopt;
  Workspace& work = workspace_for(planner, map);
  if (layers.map_token != work.map_token) return std::nullopt;
  const std::vector<Constraint> set = sorted_set(constraints);
  if (!std::includes(set.begin(), set.end(), layers.constraints.begin(), layers.constraints.end(), constraint_before))
    return std::nullopt;
  std::vector<Constraint> added;
  std::set_difference(set.begin(), set.end(), layers.constraints.begin(), layers.constraints.end(),
                      std::back_inserter(added), constraint_before);
  const CallCells call = prepare_call(work.grid, task.start, task.package, task.goal);
  load_constraints(work.constraints, work.grid, call, added, planner.options.dense_constraint_bits);
  LayeredAnswer answer;
  Path path;
  answer.arrives =
      arrives_within_layers(layers, work.grid, work.constraints, work.layers, want_path ? &path : nullptr, stats);
  if (answer.arrives && want_path) answer.path = std::move(path);
  return answer;
}

size_t layers_bytes(const ArrivalLayers& layers) { return arrival_layers_bytes(layers); }
