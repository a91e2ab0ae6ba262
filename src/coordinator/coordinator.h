// The conflict-based coordinator: cbs_search plans every robot alone, then
// searches the tree of constraint sets, lowest cost first, for the first node
// whose paths do not collide. It returns one path per robot (indexed by
// AgentId), or none when a robot has no path at the root, the open list runs
// empty or 5000 examined nodes are spent.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "coordinator/cbs_node.h"
#include "coordinator/conflicts.h"
#include "model/cell.h"
#include "model/task.h"
#include "planner/types.h"

inline constexpr uint32_t EXPANSION_LIMIT = 5000;

// One node taken from the open list and examined: its id, its cost and the
// conflict it was split on (none for the answer).
struct ExaminedNode {
  int32_t id = 0;
  int32_t cost = 0;
  std::optional<Conflict> conflict;
};

// One child tried for an examined node: the robot it constrains, the
// constraint added, and its id, or none when the robot had no path.
struct ChildAttempt {
  int32_t parent_id = 0;
  AgentId robot = 0;
  Constraint constraint;
  std::optional<int32_t> id;
};

// The course of one search in order, for tests and diagnosis.
struct SearchTrace {
  std::vector<ExaminedNode> examined;
  std::vector<ChildAttempt> children;
};

// What one search did, for benchmarks; the planner's output never shows it.
// planner_calls counts the calls actually made; a remembered answer is not a call.
struct SearchStats {
  uint64_t nodes_examined = 0;
  uint64_t planner_calls = 0;
  uint64_t push_expansions = 0;
  uint64_t idle_expansions = 0;
  uint64_t swept_states = 0;
  SearchTrace* trace = nullptr;  // filled when set
};

std::optional<std::vector<Path>> cbs_search(const TaskList& tasks, const CellMap& map, SearchStats* stats = nullptr);
