// Remembered planner answers for one search: the path, or only its arrival,
// or the absence of one, found for a robot under one constraint set, so that
// a robot asked again under a set it was planned with before is not planned a
// second time. A path under a set is a path under each of its subsets too, so
// the answers under a set's subsets also bound its own: its arrival is no
// earlier than theirs, and there is none when one of them has none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "coordinator/cbs_node.h"
#include "model/task.h"
#include "planner/planner.h"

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
  // Per robot, by arrival (NO_ARRIVAL: no path), every set answered, with its
  // answer in `answers` (whose entries never move), which holds the path once
  // it is planned. The set's signature is copied beside it, so that the scans
  // rule most sets out without reading them.
  struct Known {
    Shared<ConstraintSet> set;
    const Answer* answer = nullptr;
    uint64_t signature = 0;
  };
  std::vector<std::map<int32_t, std::vector<Known>>> known;
  // Per robot, by arrival, each distinct path of the answers once: one path
  // is the answer under many sets, and the scans ask whether it obeys a set.
  // Per robot too, the same paths by a hash of their steps, to find a repeat.
  std::vector<std::map<int32_t, std::vector<Shared<Path>>>> paths;
  std::vector<std::unordered_map<uint64_t, std::vector<Shared<Path>>>> paths_by_hash;
  // Per robot, by time step, the arrival layers built under a set that
  // arrives no later, with nothing where they were given up; and the bytes
  // they hold.
  struct KnownLayers {
    Shared<ConstraintSet> set;
    uint64_t signature = 0;
    std::shared_ptr<const ArrivalLayers> layers;
  };
  std::vector<std::map<int32_t, std::vector<KnownLayers>>> layers;
  uint64_t layer_bytes = 0;
};

inline constexpr int32_t NO_ARRIVAL = INT32_MAX;

// The remembered answer for `robot` under `set`, or nullptr when it was never asked.
PlanMemo::Answer* find_answer(PlanMemo& memo, AgentId robot, const Shared<ConstraintSet>& set);

// `arrival` is the answer's arrival, NO_ARRIVAL when it has no path.
void remember_answer(PlanMemo& memo, AgentId robot, const Shared<ConstraintSet>& set, PlanMemo::Answer answer,
                     int32_t arrival);

// Keeps `path` among the robot's distinct paths; returns the block first
// kept with the same steps, so that equal paths share one block.
Shared<Path> remember_path(PlanMemo& memo, AgentId robot, const Shared<Path>& path);

// The path planned for a push robot under a subset of `set` that arrives at
// `arrival` and obeys `set`, when there is one: it is also the path planned
// under `set`. The search under `set` takes the same states as the one
// under the subset, in the same order, except those that a move the extra
// constraints forbid leads to, or that descend from one: such a state is
// taken no earlier, or never. The path's states do not descend from one,
// since the path breaks no constraint, so its goal state is still taken first.
std::optional<Shared<Path>> planned_under_subset(const PlanMemo& memo, AgentId robot, const ConstraintSet& set,
                                                 int32_t arrival);

// The latest arrival remembered for `robot` under a subset of `set` when it
// is later than `floor`, NO_ARRIVAL when one of those subsets has no path,
// else `floor`.
int32_t arrival_floor(const PlanMemo& memo, AgentId robot, const ConstraintSet& set, int32_t floor);

// Whether the answers remembered for a push robot show that its arrival
// under `set` is at most `arrival`: a superset's arrival is `arrival`, or a
// path planned under any set arrives then and obeys `set`.
bool arrival_shown(const PlanMemo& memo, AgentId robot, const ConstraintSet& set, int32_t arrival);

// Arrival layers of `robot` at `time` built under a subset of `set`, or nullptr.
const ArrivalLayers* layers_within(const PlanMemo& memo, AgentId robot, const ConstraintSet& set, int32_t time);

// A subset of `set` answered with an arrival from `time` - `slack` to `time`,
// the latest first, whose layers at `time` were never tried: the set to build
// them under. None when there is no such set.
std::optional<Shared<ConstraintSet>> layer_base(const PlanMemo& memo, AgentId robot, const ConstraintSet& set,
                                                int32_t time, int32_t slack);

// `layers` may be null: they were given up.
void remember_layers(PlanMemo& memo, AgentId robot, const Shared<ConstraintSet>& set, int32_t time,
                     std::shared_ptr<const ArrivalLayers> layers);
