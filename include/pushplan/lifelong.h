// The lifelong warehouse as a step function, for a caller's own simulator: a
// session is made from a grid and the robots' start cells; each call hands
// in the tasks that arrived (each a list of cells: where its package appears,
// then the cells it must be pushed over, the last where it leaves; one cell
// is a visit) and gets back every robot's cells at the next step and what
// happened. The steps returned are free of collisions and swaps, and the
// same session, tasks and expansion budget give the same steps. A caller
// that runs its own simulator hands in the robots' cells as it sees them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "pushplan/problem.h"

namespace pushplan {

struct LifelongOptions {
  std::string planner = "pibt";               // "pibt", "window" or "baseline", as pushplan-run's
  std::optional<double> step_seconds;         // a hard limit on one step's work
  std::optional<uint64_t> step_expansions;    // or a budget in expansions, the same on every machine
  uint64_t seed = 0;
  bool appear_on_arrival = true;              // a package appears once its robot stands beside its cell
  // Packages on the map at once, as a share of the robots (at least one); none: pushplan-run's default,
  // 0.05, or 0.03 on a map of lanes.
  std::optional<double> package_share;
  // Packages that have stood still 50 steps leave the share's count, up to this many times the share of them.
  uint64_t held_share = 16;
  bool one_way_lanes = false;                 // packages keep to one-way lanes on a map of lanes (pushplan-run --lanes)
  // A package appears only where no package on the map stands within this many cells (Manhattan), 0 to
  // 64 (0: anywhere free); pushplan-run's --appear-apart.
  int32_t appear_apart = 2;
  // The one-step planner's one-way shafts (pushplan-run's --aisle-ways): "columns", the tight lines down
  // the columns carry packages one way at a time; "all", along the rows too; "free", none.
  std::string aisle_ways = "columns";
  // Steps a robot whose package is on the map stands still before the one-step planner raises it above
  // the others for a while, 0 to 2^30 (0: never); pushplan-run's --raise-after.
  int64_t raise_after = 8;
  // Cells the one-step planner's distance tables settle in one step (none: as many as the step's time
  // allows; at least 1): with step_expansions, a run on a big map is the same on every machine.
  std::optional<uint64_t> table_cells_per_step;
  // Megabytes (2^20 bytes) its finished tables hold at most, 1 to 2^30 (none: 2048), the least recently
  // asked for going first (pushplan-run's --table-cells and --table-memory).
  std::optional<uint64_t> table_megabytes;
};

// A robot's cells as the caller's simulator shows them.
struct RobotBodies {
  Cell robot;
  std::optional<Cell> package;  // exactly for a robot whose package is on the map
};

struct RobotCells {
  Cell robot;
  std::optional<Cell> package;  // its package on the map, if any
  std::optional<int64_t> task;  // the task it works on, numbered in the order handed in
};

struct LifelongEvent {
  // The step it happened at, whose cells the call before answered; a package
  // that appears stands on its task's first cell from that step on.
  int64_t step = 0;
  std::string kind;   // "assigned", "appeared", "delivered", "visited", "skipped"
  int64_t task = -1;
  int64_t robot = -1;  // -1 for "skipped"
};

struct LifelongStep {
  int64_t step = 0;                  // the step the robots stand at now, after the call
  std::vector<RobotCells> robots;    // per robot
  std::vector<LifelongEvent> events;  // what happened in the step just made
  uint64_t finished = 0;             // tasks finished so far
};

struct LifelongState;  // the planner's state, owned by the session

struct LifelongSession {
  std::shared_ptr<LifelongState> state;
};

// A session on `grid` (only the blocked cells count) with robots on `starts`;
// an Error when a start is blocked, off the grid or shared, or the options are unusable.
std::variant<LifelongSession, Error> start_lifelong(const BlockedBitmap& grid, const std::vector<Cell>& starts,
                                                    const LifelongOptions& options);

// One step: the tasks that arrived join the queue (given to free robots,
// nearest first), then every robot moves once. An Error for a task with a
// cell off the grid; a task that no pushes can do is skipped and reported.
std::variant<LifelongStep, Error> lifelong_step(LifelongSession& session,
                                                const std::vector<std::vector<Cell>>& new_tasks);

// The same step planned from `current`, every robot's cells as the caller's
// own simulator shows them now (a robot that did not move as planned, a
// package that was not pushed) instead of the cells the last step answered.
// An Error, changing nothing, when the state has another number of robots,
// a body off the grid or on a blocked cell, two bodies on one cell, or a
// package where the session has none on the map (or none where it has one).
std::variant<LifelongStep, Error> lifelong_step(LifelongSession& session,
                                                const std::vector<std::vector<Cell>>& new_tasks,
                                                const std::vector<RobotBodies>& current);

}  // namespace pushplan
