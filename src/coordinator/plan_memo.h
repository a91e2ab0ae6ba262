// Remembered planner answers for one search: the path, or only its arrival,
// or the absence of one, found for a robot under one constraint set, so that
// a robot asked again under a set it was planned with before is not planned a
// second time.
#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>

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
};

// The remembered answer for `robot` under `set`, or nullptr when it was never asked.
PlanMemo::Answer* find_answer(PlanMemo& memo, AgentId robot, const Shared<ConstraintSet>& set);

void remember_answer(PlanMemo& memo, AgentId robot, const Shared<ConstraintSet>& set, PlanMemo::Answer answer);
