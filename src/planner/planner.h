// The single-robot planner: plan_robot plans one robot alone under a list of
// space-time constraints. A robot with a package gets the path of the push
// search (A* over time, robot cell and package cell, Manhattan estimate, ties
// in insertion order, successors wait, up, down, left, right, horizon
// 6 * height * width); one without gets the idle search's (breadth-first over
// time and cell, waiting first). No path when none exists; a returned path is
// never empty and its step t is the robot's state at time t. The options only
// decide how fast the answer comes, never which answer it is.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "model/cell.h"
#include "model/task.h"
#include "planner/types.h"

// When a push call on a small map builds its goal's exact pair table: once the
// goal's searches have cost about as much as building it (WhenCostly), at the
// goal's first call (Always, which also never skips the earliest-arrival
// search), or never.
enum class PairTables { WhenCostly, Always, Never };

// Every tuning knob of the planner, with the reason for its default.
struct PlannerOptions {
  PairTables pair_tables = PairTables::WhenCostly;
  // A pair table has cells * cells bytes (2 MiB here); its builder packs a
  // cell number into 16 bits, so more than 65535 cells are never tabled.
  int32_t pair_table_cells = 1448;
  // Building a pair table costs some ten times an expansion per pair, spread
  // over about eight pairs per expansion: a goal's table is built once its
  // searches have cost cells * cells / divisor expansions, and never earlier
  // than after the minimum.
  uint64_t pair_table_work_divisor = 8;
  uint64_t pair_table_min_work = 256;
  // Searches without a pair table bound the walk to the package's sides by
  // walks around it rather than Manhattan distances, from a table per
  // (package, goal) that costs a breadth-first search over the cells the
  // searches ask for: far fewer states on big maps. Off only for comparison.
  bool walk_bounds = true;
  // Row words a layered sweep may cost before the search takes over: a few
  // times the cost of the searches a sweep replaces. 0 never sweeps.
  uint64_t sweep_cap = uint64_t{1} << 16;
  // The earliest-arrival search is given up after this many expansions (0:
  // never): when constraints, not the map, make a path long, it costs as much
  // as the search it would shorten. That takes many expansions: the search,
  // ordered by Manhattan distances, costs far more than the one ordered by the
  // bounds, most of all on big maps, where walls make walks long.
  uint64_t arrival_cap = uint64_t{1} << 20;
  // After this many give-ups in a row for one goal, that goal's next
  // `arrival_pause` calls skip the earliest-arrival search; then it is tried again.
  uint32_t arrival_give_ups = 3;
  uint32_t arrival_pause = 16;
  // The largest bit tables, for generated states and for constraints (2^27
  // bits = 16 MiB, 2^22 = 512 KiB); larger needs use the hashed sets. 0 always
  // hashes.
  uint64_t dense_state_bits = uint64_t{1} << 27;
  uint64_t dense_constraint_bits = uint64_t{1} << 22;
  // Per-goal tables kept at most (and always a few), so that robots planned
  // again and again reuse their goal's tables without memory growing with the fleet.
  uint64_t goal_table_bytes = uint64_t{64} << 20;
  // Push and walk tables of more entries than this keep them in blocks, taken
  // as their searches reach them: on a big map a goal's search mostly settles
  // the entries near it, and whole tables would weigh 6 bytes an entry. Whole
  // tables (here up to 6 MiB) read faster.
  uint64_t whole_table_entries = uint64_t{1} << 20;
  // Arrival layers are given up when their forward pass holds more states
  // than this (some 30 bytes a state while it is built).
  uint64_t layer_states = uint64_t{1} << 20;
};

// What the calls cost, added up over every call that was given this record.
struct PlannerStats {
  uint64_t calls = 0;
  uint64_t stopped = 0;          // calls that ended with no path because the deadline passed
  uint64_t push_expansions = 0;  // states taken from an open list and expanded
  uint64_t idle_expansions = 0;
  uint64_t swept_states = 0;  // states the layered sweeps reached
  uint64_t layer_builds = 0;  // arrival layers built
  uint64_t layer_states = 0;  // states kept in them
  uint64_t layer_passes = 0;  // calls answered from arrival layers
};

struct Workspace;

// The planner's memory between calls. It cannot be copied; a move hands the
// whole workspace over, so nothing can point into a moved-from planner, which
// plans again with a fresh workspace.
struct Planner {
  PlannerOptions options;
  // A call still searching when this passes ends with no path and is counted
  // in PlannerStats::stopped; none lets every call run to its answer.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  // The same, when set and true.
  const std::atomic<bool>* stop = nullptr;
  std::unique_ptr<Workspace> workspace;

  Planner();
  explicit Planner(PlannerOptions chosen);
  ~Planner();
  Planner(Planner&& other) noexcept;
  Planner& operator=(Planner&& other) noexcept;
  Planner(const Planner&) = delete;
  Planner& operator=(const Planner&) = delete;
};

std::optional<Path> plan_robot(Planner& planner, const CellMap& map, const Task& task,
                               std::span<const Constraint> constraints, PlannerStats& stats);

// An answer that may hold only the arrival: the time step at which the
// package first stands on its goal, which is the path's length less one.
// Neither member is set when there is no path.
struct PlannedArrival {
  std::optional<Path> path = {};
  std::optional<int32_t> arrival = {};  // set only when the path is not
};

// plan_robot's answer, or only its arrival when the path would take a
// search of its own once the arrival is known: a caller that may never need
// the path asks for it later with plan_robot_arriving. A caller that knows no
// path can arrive before some time, because that is the arrival under a
// subset of these constraints, passes it as `at_least`, which saves work; a
// larger value than the true arrival gives a wrong answer.
PlannedArrival plan_arrival(Planner& planner, const CellMap& map, const Task& task,
                            std::span<const Constraint> constraints, PlannerStats& stats, int32_t at_least = 0);

// plan_robot's path for a call whose arrival plan_arrival gave, found without
// looking for the arrival again.
std::optional<Path> plan_robot_arriving(Planner& planner, const CellMap& map, const Task& task,
                                        std::span<const Constraint> constraints, int32_t arrival, PlannerStats& stats);

// Whether the robot, alone on the map with no constraints, can bring its
// package onto its goal, by the push distances the search bounds itself with
// (exact for the static map); always true for a robot without a package.
bool can_push_alone(Planner& planner, const CellMap& map, const Task& task);

// Arrival layers: every state of the paths that, under one constraint set,
// first bring a robot's package onto its goal at one time step, so that a
// call under a larger set can be answered with one pass over them that
// checks only the constraints the set adds.
struct ArrivalLayers;

// The layers of `task` (a robot with a package off its goal) under
// `constraints` at time `arrival`, which may be later than the earliest
// arrival. Nothing when they would hold more than `options.layer_states`
// states, when the deadline passes, or for a task without a push to plan.
std::shared_ptr<const ArrivalLayers> plan_layers(Planner& planner, const CellMap& map, const Task& task,
                                                 std::span<const Constraint> constraints, int32_t arrival,
                                                 PlannerStats& stats);

// Whether a path under `constraints`, which must hold every constraint of the
// layers' set, first brings the package onto the goal at the layers' time;
// with `want_path`, when it does, the path plan_robot returns if no path
// under `constraints` arrives earlier. Nothing when the layers were built for
// another map, task or set than these calls allow.
struct LayeredAnswer {
  bool arrives = false;
  std::optional<Path> path = {};
};
std::optional<LayeredAnswer> plan_within_layers(Planner& planner, const CellMap& map, const Task& task,
                                                const ArrivalLayers& layers, std::span<const Constraint> constraints,
                                                bool want_path, PlannerStats& stats);

// The memory the layers hold.
size_t layers_bytes(const ArrivalLayers& layers);
