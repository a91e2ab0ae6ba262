// The fleet solver: prioritized planning of every robot among the robots
// planned before it, robots with packages first; a robot without a path
// displaces the few robots most in its way. When the first order leaves
// robots without a path, they get paths that may collide and groups of
// colliding robots are planned again until none collide; the robots still
// colliding are then planned together by a search over their joint moves
// among the others' paths, the robots most in their way giving way and
// planned again after them; when that fails too,
// on small maps the searches take more care from then on (exact distances
// with the map to itself; path ends kept off the other pushers' own routes;
// pushers whose goals would shut those routes planned later; a robot still
// without a path planned together with the one most in its way), and the
// robots that could not be planned move to the front (the order is
// shuffled now and then by the seed; a fleet of a few dozen robots is first
// given to the conflict-based search; the repair runs again after the 2nd,
// 4th, 8th, ... order, and with it, on such a fleet, a complete search whose
// budget doubles each time), until every robot has a path, the
// problem is proven to have no plan, the attempts are spent, the deadline
// passes or the caller stops it. Impossible comes only with a proof: a search
// cut short by a cap or by the halt proves nothing. Not optimal; the same
// problem, options and seed give the same answer whenever no deadline or stop cuts in.
// Each of these parts is one step over the run's record: fleet_steps.h.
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

struct FleetProgress {
  uint64_t attempts = 0;
  size_t planned = 0;  // robots with a path in the current attempt
  size_t robots = 0;
};

struct FleetOptions {
  uint64_t seed = 0;
  uint64_t attempts = 10000;  // orders tried at most
  // For the whole run, the building of its tables included.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  // When set and true, the search ends as at the deadline (FleetOutcome::Stopped
  // instead of TimeLimit), looked at as often as the clock.
  const std::atomic<bool>* stop = nullptr;
  // Called every `progress_every` while the search runs, the first time
  // after as long, when set.
  std::function<void(const FleetProgress&)> progress;
  std::chrono::steady_clock::duration progress_every = std::chrono::seconds(1);
};

// Impossible only with a proof. AttemptsSpent also when the searches were
// cut short by their caps (of states or of time steps), TimeLimit and Stopped
// when the deadline or the stop flag ended the run first.
enum class FleetOutcome { Plan, Impossible, TimeLimit, AttemptsSpent, Stopped };

struct FleetStats {
  uint64_t attempts = 0;
  uint64_t expansions = 0;  // low-level states expanded, over every search
};

struct FleetAnswer {
  FleetOutcome outcome = FleetOutcome::AttemptsSpent;
  std::optional<std::vector<Path>> paths;  // one per robot when outcome is Plan
  std::string reason;                      // why there is no plan, in plain words
  FleetStats stats;
};

FleetAnswer fleet_search(const TaskList& tasks, const CellMap& map, const FleetOptions& options);

// The first reason found quickly why the problem can have no plan (two
// robots on one cell at the start, a package that no pushes can bring to its
// goal), or none when the quick checks find nothing.
std::optional<std::string> fleet_proof_of_no_plan(const TaskList& tasks, const CellMap& map);

// The sum over the robots of each one's shortest path length alone (steps, the
// start included): a lower bound on any plan's sum of path lengths. A robot
// whose own search is cut short counts with a weaker bound. None when the
// deadline passes first.
std::optional<uint64_t> fleet_lower_bound(const TaskList& tasks, const CellMap& map,
                                          std::optional<std::chrono::steady_clock::time_point> deadline = {});
