// The search of one robot under its constraints: a focal search over (time,
// robot cell, package cell) whose open list is ordered by time plus the push
// estimate, and which takes, among the states within `weight` times the
// cheapest open one, the one whose path meets the fewest other bodies. With
// weight 1 and no budget the path is a cheapest one; otherwise it costs at
// most the larger of weight times the lower bound it reports and the budget. A path's cost is the time of its last
// move (waits at its end do not count); its last state is one nothing later
// forbids, since the robot stands there for ever after. After the last
// constraint and the others' last move nothing changes, so states that late
// are told apart by cells only, which makes the search finite: no path means
// none exists.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "optimal/optimal_grid.h"
#include "optimal/push_estimate.h"
#include "optimal/robot_tables.h"

struct OptimalJob {
  int32_t start = OPTIMAL_NO_CELL;
  int32_t package = OPTIMAL_NO_CELL;  // OPTIMAL_NO_CELL: a robot without a package, which may end anywhere
  const PushEstimate* estimate = nullptr;  // set exactly when there is a package
};

enum class LowLevelEnd { Found, NoPath, Halted, GaveUp };

struct LowLevelResult {
  LowLevelEnd end = LowLevelEnd::NoPath;
  OptimalPath path;  // waits at its end taken off
  int32_t cost = 0;
  int32_t lower_bound = 0;
  uint64_t expansions = 0;
};

// Storage one robot's search after another reuses, so that a large search
// does not map fresh memory each time; it means nothing between searches.
struct LowLevelScratch {
  struct Node {
    int32_t robot;
    int32_t package;
    int32_t time;
    int32_t f;
    int32_t meetings;
    int32_t parent;
    bool closed;
    uint16_t left;  // per cell the robot must leave: whether it has been off it since its time
    int32_t twin;   // the next state of the same time and cells with other bits, -1 none
  };
  // A state's place in `nodes` by its key, valid while `stamp` is the search's.
  struct Slot {
    uint64_t key = 0;
    int32_t value = 0;
    uint32_t stamp = 0;
  };
  std::vector<Node> nodes;
  std::vector<Slot> slots;
  uint32_t stamp = 0;
  // (f, meetings, -time, node) packed in two words so that they compare as one: f and meetings
  // are never negative, -time is shifted by 2^31 to compare unsigned, the node is its place
  struct HeapKey {
    uint64_t high = 0;  // f << 32 | meetings
    uint64_t low = 0;   // (2^31 - time) << 32 | node
    auto operator<=>(const HeapKey&) const = default;
    int32_t f() const { return static_cast<int32_t>(high >> 32); }
    int32_t node() const { return static_cast<int32_t>(low & 0xFFFFFFFFu); }
  };
  std::vector<HeapKey> heap;
  // Per demanded cell, each cell's walking distance to it on the bare map of `walk_cells` cells,
  // kept from search to search up to MOST_WALK_ENTRIES distances in all (then made anew each time).
  static constexpr size_t MOST_WALK_ENTRIES = size_t{1} << 22;
  int32_t walk_cells = 0;
  std::unordered_map<int32_t, std::vector<int32_t>> walk_to;
  size_t walk_entries = 0;
  std::vector<int32_t> demand_reach;  // per demand not kept and cell: the cell's walking distance to it
  std::vector<const int32_t*> reach_of;  // per demand: its distances
  std::vector<int32_t> queue;
};

// `others` may be null (no tie-breaking by meetings). `budget`: paths up to
// this cost are taken as readily as those within the weight, so that a robot
// may spend slack the others left unused. `halted` is asked every 1024 expansions.
// Past `most_expansions` the search gives up (GaveUp), proving nothing.
LowLevelResult plan_one_robot(const OptimalGrid& grid, const OptimalJob& job, const ConstraintTable& constraints,
                              const OthersTable* others, double weight, int32_t budget,
                              const std::function<bool()>& halted, uint64_t most_expansions = UINT64_MAX,
                              LowLevelScratch* scratch = nullptr);

// The estimate of a state: the push estimate, 0 without a package.
inline uint32_t job_estimate(const OptimalGrid& grid, const OptimalJob& job, int32_t robot, int32_t package) {
  return job.estimate ? estimate_moves(*job.estimate, grid, robot, package) : 0;
}

// Whether a robot standing at (robot, package) from `time` on has done its task for good.
inline bool job_ends_at(const OptimalJob& job, const ConstraintTable& constraints, int32_t time, int32_t robot,
                        int32_t package) {
  if (job.estimate && package != job.estimate->goal) return false;
  if (!constraints.must.empty() && !constraints.keeps_demands_after(time, robot, package)) return false;
  return constraints.free_after(time, robot) && constraints.free_after(time, package);
}

// The successors of a state as (robot, package, moved robot direction or -1,
// moved package direction or -1), in the order wait, up, down, left, right,
// those the constraints allow at `time` + 1 (demands of that time included).
struct RobotMove {
  int32_t robot = OPTIMAL_NO_CELL;
  int32_t package = OPTIMAL_NO_CELL;
};
int32_t robot_moves(const OptimalGrid& grid, const OptimalJob& job, const ConstraintTable& constraints, int32_t time,
                    OptimalStep at, std::array<RobotMove, 5>& moves);
