// Small groups of robots whose own shortest paths collide, each planned
// alone on the map (everyone else and their packages left out, which can
// only make the group cheaper) by the optimal solver within a budget: its
// proven bound on the group's cost less the group's own shortest paths is
// what the group must spend more. Groups share no robot, so their increases
// add up. An increase is never above what the group spends more in any plan.
#pragma once

#include <cstdint>
#include <vector>

#include "fleet/fleet_grid.h"
#include "fleet/halt.h"
#include "fleet/reservations.h"
#include "model/cell.h"
#include "model/task.h"
#include "planner/types.h"

inline constexpr size_t GROUP_LEAST = 3;
inline constexpr size_t GROUP_MOST = 8;

// Two robots whose own shortest paths collide, and how much more they cost together.
struct CollidingPair {
  AgentId first;
  AgentId second;
  uint64_t gain;
};

// Disjoint groups of GROUP_LEAST to `most` robots joined by colliding pairs.
// A group starts from the robot with the largest increases in its pairs (ties
// to the lower number) among those in none yet, and takes in turn the robot
// joined to it by the largest increases, then the most pairs, then the lowest
// number. A start that finds fewer than GROUP_LEAST robots makes no group.
// Each group's robots are in ascending number; groups come in the order made.
std::vector<std::vector<AgentId>> choose_groups(size_t robots, const std::vector<CollidingPair>& pairs,
                                                size_t most = GROUP_MOST);

struct GroupIncrease {
  uint64_t increase = 0;  // the group's proven sum of path lengths less its robots' `alone` lengths
  bool searched = false;  // false when the halt came before the group's search
  std::vector<Path> plan;  // the group's robots alone on the map, when proven optimal; else empty
};

// `alone[r]` is robot r's own shortest path length (its start step included);
// each group's search examines at most `nodes` constraint sets, with the
// exact (robot, package) distance tables and more expansions when
// `exact_tables`. Groups after the halt are not searched; a group with a
// body that starts off the free cells (which no plan can have) gains nothing.
std::vector<GroupIncrease> group_increases(const TaskList& tasks, const CellMap& map,
                                           const std::vector<std::vector<AgentId>>& groups,
                                           const std::vector<uint64_t>& alone, uint64_t nodes, const Halt& halt,
                                           bool exact_tables = false);

// A group's tries at taking in more robots.
inline constexpr size_t GROW_TRIES = 4;

// Where a group's optimal plan alone runs into the own shortest path of a
// robot outside it, the group takes that robot in, or merges with the group
// that holds it, up to GROUP_MOST robots, and keeps the larger group when it
// proves more than its parts did; a group emptied into another holds no
// robot and no increase. Each group tries at most GROW_TRIES times, in the
// order given, each time with the lowest-numbered robot met not tried
// before. `alone` holds each robot's own shortest path (empty: not known,
// left out); `increases` are group_increases' for `groups`.
void grow_groups(const TaskList& tasks, const CellMap& map, const FleetGrid& grid,
                 const std::vector<IndexPath>& alone, std::vector<std::vector<AgentId>>& groups,
                 std::vector<GroupIncrease>& increases, uint64_t nodes, const Halt& halt);
