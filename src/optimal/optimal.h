// The optimal solver: conflict-based search over each robot's push search,
// complete and optimal for the sum of costs (a robot's cost is the time of
// its last move; one that never moves costs 0). A robot that has done its
// task may still be made to move again, so a conflict with it is resolved,
// never repeated. With a suboptimality W above 1 the search is bounded
// suboptimal instead: the plan costs at most W times the optimum. Every
// answer carries the proven lower bound; impossible comes only with a proof.
// The same problem and options give the same answer whenever no deadline,
// stop or budget cuts in.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/cell.h"
#include "model/task.h"
#include "planner/types.h"

struct OptimalProgress {
  uint64_t nodes_examined = 0;
  uint64_t lower_bound = 0;  // sum of costs no plan can go below
};

struct OptimalOptions {
  double suboptimality = 1.0;  // 1: optimal
  uint64_t node_budget = UINT64_MAX;  // constraint sets examined at most
  // states expanded at most by the robots' searches, looked at between constraint sets
  uint64_t expansion_budget = UINT64_MAX;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  const std::atomic<bool>* stop = nullptr;
  std::function<void(const OptimalProgress&)> progress;
  std::chrono::steady_clock::duration progress_every = std::chrono::seconds(1);
  // The search's refinements, each on by default; off only to measure what it brings.
  bool prioritize_conflicts = true;  // cardinal conflicts first, by the cheapest paths' diagrams
  bool cardinal_heuristic = true;    // the high level's bound from the cardinal conflicts between pairs
  bool bypass = true;                // a child as cheap as its node with fewer conflicts replaces the node's path
  bool share_slack = true;     // bounded: a replanned robot may spend what the others leave of the bound
  bool pair_heuristic = true;  // the root's bound from the colliding pairs searched alone, inherited below
  // every node's bound from its colliding pairs searched alone under their constraints, remembered
  // by those, weighted and covered exactly (optimal mode; in place of the root's pair bound)
  bool dependency_graph = true;
  // a child takes its parent's result for a pair where it still holds: no plan, or a cheapest pair
  // plan that keeps the child's new constraint
  bool inherit_pairs = true;
  // optimal mode: a conflict with a robot resting on the cell for good splits into "it leaves the cell
  // again" and "the other never stands there from then on", instead of one time step at a time
  bool target_reasoning = true;
  // past this many expansions of a robot's search under such a constraint, that conflict is split one step at a time
  uint64_t target_most_expansions = uint64_t{1} << 16;
  // a robot's search in a split past this many expansions ends the whole search with the bound it has
  // proven (budget spent): a pair searched alone for a bound is not worth a long search of one robot
  uint64_t robot_most_expansions = UINT64_MAX;
  // optimal mode: two robots crossing a corridor from opposite ends split once on how early each may
  // reach its far end, instead of one time step at a time
  bool corridor_reasoning = true;
  // optimal mode: a conflict splits into "one robot has no body on the cell then" and "it has one there,
  // the other none", so that no plan lies below both children (across an edge: "it does not make its
  // move" and "it has a body on the cell it enters, the other does not make its own")
  bool disjoint_splits = true;
  // constraint sets under which a robot has no path are remembered: so has it under any that include one
  bool remember_dead_ends = true;
  bool joint_proof = true;     // tiny problems are also searched over joint states for a proof of no plan
  bool exact_tables = true;    // exact (robot, package) distances on maps small enough; else pushes plus walks
};

enum class OptimalOutcome { Plan, Impossible, BudgetSpent, TimeLimit, Stopped };

struct OptimalStats {
  uint64_t nodes_examined = 0;
  uint64_t nodes_made = 0;
  uint64_t low_level_calls = 0;
  uint64_t expansions = 0;
  uint64_t diagrams = 0;  // cheapest-path diagrams built
  uint64_t bypasses = 0;
  uint64_t cardinal_splits = 0;  // nodes split on a cardinal conflict
  uint64_t pair_searches = 0;    // colliding pairs searched alone for the root's or a node's bound
  uint64_t target_splits = 0;    // nodes split on a robot resting on the cell of the conflict
  uint64_t corridor_splits = 0;  // nodes split on two robots crossing a corridor
  uint64_t disjoint_splits = 0;  // nodes split into one robot off the cell and it on the cell, the other off it
  uint64_t dead_ends_known = 0;  // robots' searches left out: no path under constraints that include known ones
  uint64_t pairs_inherited = 0;  // pairs whose parent's search still held, not searched again
};

struct OptimalAnswer {
  OptimalOutcome outcome = OptimalOutcome::BudgetSpent;
  std::optional<std::vector<Path>> paths;  // one per robot, waits at the end taken off
  uint64_t cost = 0;                       // the plan's sum of costs
  std::optional<uint64_t> lower_bound;     // proven: no plan costs less; equal to cost when optimal
  std::string reason;                      // why there is no plan, in plain words
  OptimalStats stats;
};

// Every body must start on a free cell of the map, each on its own cell.
OptimalAnswer optimal_search(const TaskList& tasks, const CellMap& map, const OptimalOptions& options);
