// The path of one robot among the robots already planned: A* over (time,
// robot cell, package cell) that keeps off every cell and swap the
// reservations hold, and ends only where the robot and its package may stay
// for good. A robot without a package only has to find such a place. The
// search gives up after a number of expansions, past its last time step or at
// the halt, and says which: it runs out of states (Exhausted) only when it has
// looked at every state it could reach.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fleet/fleet_grid.h"
#include "fleet/halt.h"
#include "fleet/path_end.h"
#include "fleet/push_distance.h"
#include "fleet/reservations.h"
#include "fleet/state_distance.h"

struct RobotJob {
  int32_t start = 0;
  int32_t package = FLEET_NO_CELL;  // FLEET_NO_CELL for a robot without a package
  int32_t goal = FLEET_NO_CELL;
  FleetPushTable* distances = nullptr;      // the push distances of the goal, for a robot with a package
  const StateDistances* states = nullptr;    // state_distances of the goal, when the solver built them
};

inline constexpr int32_t NO_WAY = -1;
// Bounds are cut to this many moves, which keeps them bounds.
inline constexpr int64_t MOST_MOVES = (int64_t{1} << 30) - 1;

// For a robot with a package: a lower bound on the moves that bring it from
// (robot, package) to its goal with the map to itself, or NO_WAY when none
// can. The timed searches order their states by it and drop those with no way.
inline int32_t moves_to_goal(const FleetGrid& grid, const RobotJob& job, int32_t robot, int32_t package) {
  if (package == job.goal) return 0;
  const int32_t pushes = pushes_to_goal(*job.distances, grid, package);
  if (pushes == FLEET_UNREACHABLE) {
    // The push distances push only from free cells; a robot still on its
    // blocked or off-map start cell may push from there, at its first step.
    const bool on_free_cell = robot < grid.height * grid.width && grid.free[static_cast<size_t>(robot)];
    return on_free_cell ? NO_WAY : 0;
  }
  const int32_t moves = job.states ? state_bound(*job.states, grid, robot, package) : 0;
  if (moves == STATE_UNREACHABLE) return NO_WAY;
  const int64_t walk_and_push = pushes + manhattan(grid, robot, package) - 1;
  return static_cast<int32_t>(std::min(std::max<int64_t>(walk_and_push, moves), MOST_MOVES));
}

// Whether a path may end with its robot on `cell`: not on a cell kept clear
// (the others' goals), unless it stands there on its package on its goal from the start.
inline bool may_end_on(const std::vector<uint8_t>* keep_clear, const RobotJob& job, int32_t cell) {
  return !keep_clear || !(*keep_clear)[static_cast<size_t>(cell)] || cell == job.goal;
}

// Whether a path among the reservations may end at `time` with its robot
// and package there (package == robot without one): the package on its
// goal, and no one on either cell from then on.
inline bool path_may_end(const Reservations& reservations, const RobotJob& job, const std::vector<uint8_t>* keep_clear,
                         int32_t time, int32_t robot, int32_t package) {
  const auto stays = [&](int32_t cell) {
    return stays_clear(time, reservations.last_claim[static_cast<size_t>(cell)],
                       reservations.parked_since[static_cast<size_t>(cell)]);
  };
  if (!may_end_on(keep_clear, job, robot)) return false;
  return path_may_end_at(time, {}, job.package != FLEET_NO_CELL, job.goal, robot, package, stays);
}

// Capped: the expansions were spent or a state lay past the last time step.
enum class SearchEnd { Found, Exhausted, Capped, Halted };

struct SearchLimits {
  uint64_t expansions = 0;
  Halt halt{};
  // Cells no search may enter at any step (the robots not planned yet), or null.
  const std::vector<uint8_t>* avoid = nullptr;
  // While keeping off `avoid`, the search gives up (Capped) after at most
  // this many expansions. Keeping off the robots still waiting pays only
  // while it is cheap: where it fails, a search without it mostly finds a
  // path in a few hundred expansions, and the preference would have spent
  // its whole cap first (four fifths of all expansions with 4,000 robots).
  uint64_t avoid_expansions = uint64_t{1} << 12;
  // Cells the robot may pass but not end on (the goals of the other robots), or null.
  const std::vector<uint8_t>* keep_clear = nullptr;
  // The longest path wanted, in steps with the start: states that cannot end
  // within it are dropped as those past the last step are (Capped), so that a
  // search for a path shorter than a known one stops once none can be.
  int32_t longest = NEVER;
  // The step the robot stands on its start cells at: a path that goes on
  // from where a robot stands at that step, its first entry at that step.
  int32_t start_time = 0;
};

// The search's memory between calls, reused so that a call allocates nothing once warm.
struct TimedScratch {
  struct Node {
    int32_t time;
    int32_t robot;
    int32_t package;
    int32_t parent;
  };
  struct Entry {
    int32_t priority;
    int32_t time;
    int32_t node;
  };
  // A state as the seen set tells states apart: its time is cut to the step
  // from which nothing but parked robots remains.
  struct State {
    int32_t robot;
    int32_t package;
    int32_t time;
    friend bool operator==(const State&, const State&) = default;
  };
  struct Seen {
    State state{};
    uint32_t stamp = 0;
    int32_t value = 0;  // the earliest time, or the lowest cost, it was reached with
  };
  // The open list (search_loop.h): for each priority in a window from
  // `base`, a heap of its entries' ranks, the later time and then the earlier
  // node first; entries of priorities outside the window in a heap of their
  // own. Most entries lie near the lowest priority, so each heap stays small.
  struct Open {
    std::vector<std::vector<uint64_t>> lists;
    int32_t base = 0;
    size_t lowest = 0;   // no list below it holds an entry
    size_t highest = 0;  // nor any from it on
    size_t in_lists = 0;
    std::vector<Entry> outside;
  };
  std::vector<Node> nodes;
  std::vector<int32_t> costs;  // per node, for the searches that weigh collisions
  Open open;
  // Open addressing over states, one slot holding all a look-up reads; a
  // slot whose stamp is not the current call's is empty.
  std::vector<Seen> seen;
  uint32_t stamp = 0;
  size_t seen_used = 0;  // the slots the current call holds
  // How the last repair search stopped, so that one stopped at its cap can go on.
  uint64_t expanded = 0;
  bool clipped = false;
  // Per robot: how often its reservations turned a successor away in this call.
  std::vector<uint32_t> blocked;
  std::vector<AgentId> blockers;  // the robots with a count above 0
};

struct TimedResult {
  SearchEnd end = SearchEnd::Exhausted;
  IndexPath path;  // when Found
  uint64_t expansions = 0;
};

// The robots that turned the last call's successors away most often, most first (ties: lower number), at most `count`.
std::vector<AgentId> worst_blockers(const TimedScratch& scratch, size_t count);

TimedResult timed_search(const FleetGrid& grid, const RobotJob& job, const Reservations& reservations,
                         const SearchLimits& limits, TimedScratch& scratch);
