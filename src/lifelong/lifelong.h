// The lifelong run: a warehouse that keeps receiving tasks, simulated step
// by step. Tasks are revealed as the competition reveals them, given to
// free robots (assignment.h), their packages appear when their cells are
// free, and the fleet moves by a one-step rule with priority inheritance
// (pibt_step.h), or is planned a window at a time (window_plan.h), within a
// hard budget per step; or, for comparison, every robot is planned alone and
// waits where its step would collide (baseline.h), within the same budget. The
// caller may hand in the cells its own simulator shows before a step
// (take_observed). The log holds every
// executed step, the events and the planning time of every step. With a
// budget in expansions and no time limit, the same problem, options and seed
// give the same log on every run.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "documents/competition.h"
#include "lifelong/aisle_locks.h"
#include "lifelong/assignment.h"
#include "lifelong/pibt_step.h"
#include "lifelong/window_plan.h"
#include "lifelong/world.h"

enum class LifelongPlanner { Pibt, Window, Baseline };

// Which tight lines of the map carry packages one way at a time (aisle_locks.h).
enum class AisleWays { Free, Columns, All };

struct LifelongOptions {
  int64_t steps = 5000;
  int32_t window = 16;        // steps planned ahead
  int32_t replan_every = 4;   // steps executed of each plan, at most `window`
  std::optional<double> step_seconds = 1.0;  // hard limit on the work of one step
  std::optional<uint64_t> step_expansions;   // budget of one step's planning in expansions
  uint64_t per_robot_expansions = 4096;
  uint64_t seed = 0;
  LifelongPlanner planner = LifelongPlanner::Pibt;
  bool appear_on_arrival = true;  // a package appears once its robot stands beside its cell
  // Packages on the map at once, as a share of the robots (at least one): fewer pushers at a time
  // jam less often on the example maps. None: 0.05, or 0.03 on a map of lanes (lane_rule.h), where
  // packages that meet in the one-wide aisles and at their crossings tie knots that stand for good.
  std::optional<double> package_share;
  // A package appears only where no package on the map stands within this many cells (Manhattan) and on
  // no cell a package on the map is pushed to next (0: anywhere free): a package that appears beside
  // another, or on its goal, stands in the other's way before either has moved, and at a station in a bay
  // the two lock each other in for good.
  int32_t appear_apart = 2;
  // The one-step planner keeps packages one way at a time in the tight lines down the columns (or along
  // the rows too): two packages that meet head on in a one-wide shaft never get past each other. On the
  // 2,500-robot warehouse the shafts between the stations and the shelves carry packages both ways; the
  // rows hold the packages' errands, and packages held at their ends stopped whole rows.
  AisleWays aisle_ways = AisleWays::Columns;
  // Steps a robot whose package is on the map stands still before the one-step planner raises it above
  // the robots not raised, for RAISED_STEPS steps (0: never): in a one-wide aisle two robots that each
  // wait for the other, the same one always first in the order, would wait for good; raised in an
  // order drawn anew each time, one of them in turn asks the other back to where they can pass.
  int64_t raise_after = 8;
  // Steps a package stands still before it no longer counts among them (0: it always counts), so that
  // packages held in a knot do not keep the others off the map.
  int64_t held_steps = 50;
  // At most this many times the share of held packages are left out of the count: knots grow slowly,
  // and a warehouse whose knots hold every place left for packages stops delivering.
  size_t held_share = 16;
  // Packages keep to one-way lanes (lane_rule.h) on a map of lanes.
  bool one_way_lanes = false;
  // On a map of lanes, what turning a package at a crossing of one-wide aisles costs its push
  // distances beyond the walk round (lane_rule.h tight_turns), so that packages turn in the open.
  uint32_t lane_turn_cost = 32;
  // Robots sent to wait for packages on one cell at once (0: any number).
  size_t robots_per_cell = 0;
  // New walking tables the one-step planner builds in one step (none: as many as the step's time allows).
  std::optional<uint64_t> tables_per_step;
  // Cells the one-step planner's table searches settle in one step (none: as many as the step's time
  // allows); a table cut there is finished at later steps, and its robot ranks by an estimate until then.
  std::optional<uint64_t> table_cells_per_step;
  // Bytes the one-step planner's finished tables may hold; past it the least recently asked for go.
  // At 1 GiB the 10,000-robot warehouse rebuilt its tables every step and finished 16 tasks in 1,000
  // steps, at 2 GiB 32 (25 without a limit), its step median 0.24 s instead of 0.51 s.
  uint64_t table_bytes = uint64_t{1} << 31;
};

const char* planner_name(LifelongPlanner planner);

struct LifelongLog {
  int32_t width = 0;
  int32_t height = 0;
  size_t robots = 0;
  std::vector<int32_t> states;  // per step 0..steps: robot cell, package cell (NOWHERE = -1) of every robot
  std::vector<Event> events;
  std::vector<double> step_seconds;  // per executed step: the time of its work (events, assignment, planning)
  double preprocessing_seconds = 0;  // the first reveal and its checks, before step 0
  uint64_t revealed = 0;
  uint64_t finished = 0;
  uint64_t skipped = 0;
  uint64_t robots_left_waiting = 0;  // summed over the plans: robots whose turn the budget did not reach
  uint64_t expansions = 0;
  uint64_t settled_back = 0;  // moves of the one-step planner that the final settling made waits
};

struct LifelongSession {
  const CompetitionProblem* problem = nullptr;
  LifelongOptions options;
  DistanceTables tables;
  TaskStream stream;
  AppearanceQueue queue;
  std::vector<RobotState> robots;
  std::vector<uint8_t> occupied;   // per cell, scratch of the appearances
  WindowReservations reservations;
  WindowScratch scratch;
  WindowPlan plan;
  int64_t plan_step = -1;          // the step the current plan starts at
  std::vector<uint64_t> tiebreak;  // per robot, drawn from the seed
  std::vector<uint8_t> left_waiting;  // per robot: the last plan did not reach it
  // The one-step planner's memory of each robot, its scratch, and the cells where queued packages wait.
  std::vector<RankMemory> memory;
  PibtScratch pibt;
  std::vector<uint8_t> pending;
  std::vector<int64_t> package_moved;  // per robot: the step its package last came onto its cell
  std::optional<AisleLocks> locks;     // the ways packages take in tight lines, unless they are free
  std::vector<int64_t> raised_at;      // per robot: the step the one-step planner raised it, or -1
  std::vector<uint64_t> raised_draw;   // per robot: its place among the robots raised at that step
  double package_share = 0.05;         // the options' share, or the default for the map
  // The baseline's own paths: each robot's path alone and where it stands on it.
  std::vector<WindowPath> own;
  std::vector<size_t> own_at;
  int64_t step = 0;
  LifelongLog log;
};

// Reveals the first tasks (preprocessing, timed apart) and records step 0's state.
LifelongSession start_session(const CompetitionProblem& problem, const LifelongOptions& options);

// Takes the cells that the caller's own simulator shows at step
// `session.step` in place of the planned ones, per robot its cell and its
// package's (NOWHERE for none; a package exactly for the robots whose
// package is on the map): the next step is planned from them. Returns why a
// state cannot be taken (a cell blocked or off the map, two bodies on one
// cell, a package missing or extra), and then changes nothing.
std::optional<std::string> take_observed(LifelongSession& session, const std::vector<WindowStep>& bodies);

// Does step `session.step` (events, assignment, appearances, planning) and
// moves every robot to the next step, recorded in the log.
void advance(LifelongSession& session);

// The log of a session after its last step: that step's state and the counts. The session is spent.
LifelongLog finish_run(LifelongSession& session);

LifelongLog run_lifelong(const CompetitionProblem& problem, const LifelongOptions& options);

// Figures of the log's per-step times: median, 99th percentile, maximum.
struct TimeFigures {
  double median = 0;
  double p99 = 0;
  double max = 0;
};
TimeFigures time_figures(std::vector<double> seconds);
