// Remembered planner answers for one search: the path, or only its arrival,
// or the absence of one, found for a robot under one constraint set, so that
// a robot asked again under a set it was planned with before is not planned a
// second time. A path under a set is a path under each of its subsets too, so
// the answers under a set's subsets also bound its own: its arrival is no
// earlier than theirs, and there is none when one of them has none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "coordinator/cbs_node.h"
#include "model/task.h"

struct PlanMemo {
  struct Key {
    AgentId robot = 0;
    Shared<ConstraintSet> set;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  struct KeyEqual {
    bool operator()(const Key& a, const Key& b) const;
  };
  // Neither member set: no path.
  struct Answer {
    std::optional<Shared<Path>> path;
    std::optional<int32_t> arrival;  // while only the arrival is known
  };
  // Never iterated, so the table's order has no influence on any result.
  std::unordered_map<Key, Answer, KeyHash, KeyEqual> answers;
  // Per robot, every set answered with the arrival of its answer (NO_ARRIVAL
  // when there is no path) and its path once planned, in the order remembered.
  struct Known {
    Shared<ConstraintSet> set;
    int32_t arrival = 0;
    std::optional<Shared<Path>> path = {};
  };
  std::vector<std::vector<Known>> known;
  // Per robot with a package, every path found for it, by arrival.
  std::vector<std::unordered_map<int32_t, std::vector<Shared<Path>>>> paths;
};

inline constexpr int32_t NO_ARRIVAL = INT32_MAX;

// The remembered answer for `robot` under `set`, or nullptr when it was never asked.
PlanMemo::Answer* find_answer(PlanMemo& memo, AgentId robot, const Shared<ConstraintSet>& set);

// `arrival` is the answer's arrival, NO_ARRIVAL when it has no path.
void remember_answer(PlanMemo& memo, AgentId robot, const Shared<ConstraintSet>& set, PlanMemo::Answer answer,
                     int32_t arrival);

// Keeps the path planned for `robot` under `set` (planned after its arrival
// was remembered, or under the empty set at the root).
void remember_planned(PlanMemo& memo, AgentId robot, const Shared<ConstraintSet>& set, const Shared<Path>& path);

// The path planned for a push robot under a subset of `set` that arrives at
// `arrival` and obeys `set`, when there is one: it is also the path planned
// under `set`. The search under `set` takes the same states as the one
// under the subset, in the same order, except those that a move the extra
// constraints forbid leads to, or that descend from one: such a state is
// taken no earlier, or never. The path's states do not descend from one,
// since the path breaks no constraint, so its goal state is still taken first.
std::optional<Shared<Path>> planned_under_subset(const PlanMemo& memo, AgentId robot, const ConstraintSet& set,
                                                 int32_t arrival);

// Keeps a path planned for a push robot, whatever its set.
void remember_path(PlanMemo& memo, AgentId robot, const Shared<Path>& path);

// Whether a remembered path of `robot` that arrives at `arrival` obeys
// `set`: then the robot's arrival under `set` is at most `arrival`.
bool witnessed(const PlanMemo& memo, AgentId robot, const ConstraintSet& set, int32_t arrival);

// What the answers remembered for `robot` under other sets say of its
// arrival under `set`: no earlier than `floor`, the latest arrival under a
// subset when that is later (NO_ARRIVAL when a subset has no path), and no
// later than `ceiling`, the earliest under a superset (NO_ARRIVAL when none
// is known).
struct ArrivalBounds {
  int32_t floor = 0;
  int32_t ceiling = NO_ARRIVAL;
};
ArrivalBounds arrival_bounds(const PlanMemo& memo, AgentId robot, const ConstraintSet& set, int32_t floor);
