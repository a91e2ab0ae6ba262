// The conflict-based coordinator: cbs_search plans every robot alone, then
// searches the tree of constraint sets, lowest cost first, for the first node
// whose paths do not collide. It returns one path per robot (indexed by
// AgentId), or none when a robot has no path at the root, the open list runs
// empty, the node budget (5000 examined nodes unless chosen) is spent, the
// chosen deadline passes, or the packages are found to block each other for
// good; its statistics say which.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "coordinator/cbs_node.h"
#include "coordinator/conflicts.h"
#include "model/cell.h"
#include "model/task.h"
#include "planner/planner.h"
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

// How a search stands, for a progress line: the nodes examined so far and the
// cost of the latest, which no joint plan still to be found can undercut.
struct CoordinatorProgress {
  uint64_t nodes_examined = 0;
  int64_t lowest_cost = 0;
};

// How long a search may go on. The defaults are pushplan's own: 5000
// examined nodes and no deadline. The deadline is looked at before each node
// is examined and, every few thousand expansions, inside the planner's calls.
// `progress`, when set, is called between nodes every `progress_every`, the
// first time after as long.
struct CoordinatorOptions {
  uint32_t node_budget = EXPANSION_LIMIT;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  // When set and true, the search ends as at the deadline (CbsEnd::TimeLimit),
  // looked at as often as the clock.
  const std::atomic<bool>* stop = nullptr;
  std::function<void(const CoordinatorProgress&)> progress = {};
  std::chrono::steady_clock::duration progress_every = std::chrono::seconds(1);
  // Arrival layers are built under a set already answered for a time step at
  // most `layer_slack` steps after its arrival (more steps hold many more
  // states), while the layers kept hold less than `layer_bytes`.
  int32_t layer_slack = 2;
  uint64_t layer_bytes = uint64_t{32} << 20;
};

// Why a search ended. PackagesFrozen: a package off its goal can never move
// (frozen_packages.h), so no joint plan exists and no node is examined.
enum class CbsEnd { Solved, RootUnplanned, PackagesFrozen, OpenEmpty, BudgetSpent, TimeLimit };

// What one search did, for benchmarks; the planner's output never shows it.
// The planner's calls count only the calls actually made; a remembered
// answer is not a call.
struct CoordinatorStats {
  uint64_t nodes_examined = 0;
  // The sum of path lengths with every robot planned alone (the root's paths,
  // in 64 bits): a lower bound on that of every joint plan. None when a robot
  // has no path even alone.
  std::optional<uint64_t> lone_path_lengths;
  PlannerStats planner;
  // Answers known from those under other sets, with no call: no path because
  // a subset has none, an arrival shown by a superset's or by a path found
  // before, a path planned under a subset; and calls told a later arrival
  // than the parent's because a subset's arrival is later.
  uint64_t answers_inferred = 0;
  uint64_t floors_raised = 0;
  // Answers read from arrival layers built under a subset (planner.h).
  uint64_t answers_layered = 0;
  CbsEnd end = CbsEnd::Solved;
  // For RootUnplanned the robot without a path at the root; for
  // PackagesFrozen the robot whose package can never move.
  AgentId unplanned_robot = -1;
};

// `stats` and `trace`, when given, are filled with this search's figures and course.
std::optional<std::vector<Path>> cbs_search(const TaskList& tasks, const CellMap& map,
                                            CoordinatorStats* stats = nullptr, SearchTrace* trace = nullptr);

std::optional<std::vector<Path>> cbs_search(const TaskList& tasks, const CellMap& map,
                                            const CoordinatorOptions& options, CoordinatorStats* stats = nullptr,
                                            SearchTrace* trace = nullptr);
