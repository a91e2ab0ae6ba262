// One step of a group of robots at once: from a configuration (each member's
// cell and its package's) at time t, each member waits, walks or pushes, and
// no two members' cells meet or swap, nor meet or swap with the paths of the
// robots outside the group. Members choose in priority order, each the move
// with the best guide estimate; a member that wants a cell another member
// stands on asks that one to move first (priority inheritance), recursively.
// Some members may have their move fixed beforehand (the joint search's
// constraints). Returns no configuration when the fixed moves cannot be met.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "fleet/joint_guide.h"
#include "fleet/path_end.h"
#include "fleet/reservations.h"

// A robot's move: wait, or a step in a direction (0 up, 1 down, 2 left,
// 3 right), which pushes its package when it steps onto it.
inline constexpr int JOINT_MOVES = 5;
inline constexpr uint8_t JOINT_WAIT = 0;

// Two cells a member, in the order of the group: its own, then its package's (FLEET_NO_CELL for none).
using JointConfig = std::vector<int32_t>;

struct JointGroup {
  std::vector<AgentId> members;
  // The paths of the robots outside the group, which it keeps off; null when the group is the whole fleet.
  const Reservations* around = nullptr;
  // Cells no member may rest on but the one its own package is bound for
  // (the goals of the robots with packages), or null: a member resting on
  // the goal of a robot giving way would shut that robot out for good.
  const std::vector<uint8_t>* keep_clear = nullptr;
  // The last `yielding` members only make way: they move as the others do,
  // but the search ends without them home, and their paths go on alone from
  // its last step (going_on.h).
  size_t yielding = 0;
};

struct FixedMove {
  int32_t member = -1;  // index into the group
  uint8_t move = JOINT_WAIT;
};

// Reused between steps so that a step allocates nothing once warm.
struct StepScratch {
  std::vector<int32_t> now;   // per grid cell: the member standing there (robot or package), -1
  std::vector<int32_t> next;  // per grid cell: the member claiming it for the next step, -1
  std::vector<int32_t> touched;
  JointConfig to;  // the next configuration being built; FLEET_NO_CELL robot cell while undecided
  std::vector<int32_t> turn;  // the order of the members on this try
  // Per robot outside the group: how often its path turned a member's move away.
  std::vector<uint32_t> blocked;
  std::vector<AgentId> blockers;  // the robots with a count above 0
};

StepScratch step_scratch(const FleetProblem& problem);

// The cells after `move` from (robot, package), or false when the move
// leaves the map, enters a blocked cell or pushes the package into one.
bool apply_move(const FleetGrid& grid, int32_t robot, int32_t package, uint8_t move, int32_t& to_robot,
                int32_t& to_package);

// Whether a member may stay on `cell` for good from `time` on: no robot outside the group comes there later.
inline bool rests_clear(const JointGroup& group, int32_t time, int32_t cell) {
  if (!group.around || cell == FLEET_NO_CELL) return true;
  return stays_clear(time, group.around->last_claim[static_cast<size_t>(cell)],
                     group.around->parked_since[static_cast<size_t>(cell)]);
}

// Whether member `member` may rest with its robot on `cell`: not on a cell
// kept clear, unless that is its own package's goal.
inline bool may_rest_on(const FleetProblem& problem, const JointGroup& group, int32_t member, int32_t cell) {
  if (!group.keep_clear || !(*group.keep_clear)[static_cast<size_t>(cell)]) return true;
  return problem.jobs[static_cast<size_t>(group.members[static_cast<size_t>(member)])].goal == cell;
}

// Whether the robots outside the group leave a member's move from (robot,
// package) at `time` to (to_robot, to_package) free: no cell taken at time + 1, no swap.
bool outside_allows(const JointGroup& group, int32_t time, int32_t robot, int32_t package, int32_t to_robot,
                    int32_t to_package);

// The guide's estimate for member `member` on (robot, package) at `time`; a
// member with nothing left to push prefers cells no outside robot comes to later.
int32_t member_estimate(const FleetProblem& problem, const JointGuide& guide, const JointGroup& group, int32_t member,
                        int32_t time, int32_t robot, int32_t package);

// The configuration at time + 1 after `from` at `time`: members in `order`
// (highest priority first) after those with fixed moves. None when a fixed
// move is impossible or collides.
std::optional<JointConfig> joint_step(const FleetProblem& problem, const JointGuide& guide, const JointGroup& group,
                                      const JointConfig& from, int32_t time, const std::vector<int32_t>& order,
                                      const std::vector<FixedMove>& fixed, StepScratch& scratch);
