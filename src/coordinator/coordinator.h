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

// What one search did, for benchmarks; the planner's output never shows it.
struct SearchStats {
  uint64_t nodes_examined = 0;
  uint64_t planner_calls = 0;
  uint64_t push_expansions = 0;
  uint64_t idle_expansions = 0;
};

std::optional<std::vector<Path>> cbs_search(const TaskList& tasks, const CellMap& map, SearchStats* stats = nullptr);
