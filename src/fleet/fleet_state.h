// The one record a fleet run works on: the problem, the order of the next
// attempt, the paths and reservations of the attempt in hand, what the
// careful searches know, the statistics, and how the run has ended so far (a
// plan, a proof of no plan, the halt). Every step of fleet_steps.h reads and
// changes only this record; answer_of turns it into the run's answer.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fleet/fleet.h"
#include "fleet/fleet_problem.h"
#include "fleet/joint_search.h"
#include "fleet/reservations.h"
#include "fleet/timed_search.h"
#include "model/random.h"

// How a step left the run: every robot planned, no plan proven, the halt
// come, or none of these (the next step or order goes on).
enum class StepEnd { Planned, Impossible, Halted, Unplanned };

// The first robot of an attempt that found no path, and why.
struct AttemptFailure {
  AgentId robot = -1;
  SearchEnd end = SearchEnd::Exhausted;
  bool alone = false;  // it met no reservation and avoided no cell: its search alone decides
};

// What the careful searches know once the first order and its repair have
// failed on a small map: each pusher's route (its shortest plan with the map
// to itself) and where those routes run. Empty until then.
struct CarefulRoutes {
  std::vector<std::vector<int32_t>> routes;  // per robot: the cells its route uses, ascending
  std::vector<uint16_t> route_use;           // per cell: the routes through it
  std::vector<uint8_t> keep_off;             // per cell: another's goal, or on some route
};

// The states the first complete search of a small fleet may expand.
inline constexpr uint64_t COMPLETE_FIRST_BUDGET = uint64_t{1} << 14;

struct FleetState {
  const TaskList& tasks;
  const CellMap& map;
  const FleetOptions& options;
  Halt halt;
  FleetProblem problem;
  std::vector<uint8_t> goals;  // goals_of(problem)

  // The next attempt: its order, and the cap of each robot's search.
  std::vector<AgentId> order;
  uint64_t cap = 0;
  // The attempt in hand: one path per robot (empty for a robot without one),
  // and the reservations of its planned paths, emptied once it ends (on the
  // largest maps making them anew costs more than many attempts' searches).
  std::vector<IndexPath> paths{};
  Reservations reservations;
  size_t planned = 0;
  std::optional<AttemptFailure> failure{};
  std::vector<AgentId> colliding{};  // the robots the repair left colliding, ascending

  // Between orders: the shuffles' draws, the bumps of failed robots to the
  // front, and the robots that failed last.
  SplitMix64 random;
  uint64_t bumps = 0;
  std::array<AgentId, 4> recent{-1, -1, -1, -1};
  CarefulRoutes careful{};
  // The states the next complete search of a small fleet may expand; it grows each time.
  uint64_t complete_budget = COMPLETE_FIRST_BUDGET;

  // The searches' memory, reused; the joint search's is made at the first knot.
  TimedScratch scratch{};
  std::optional<JointScratch> joint{};

  FleetStats stats{};
  std::chrono::steady_clock::time_point next_report;

  // How the run ended, once it has.
  std::optional<std::vector<Path>> plan{};
  std::optional<std::string> impossible{};
  bool halted = false;
};

inline bool is_careful(const FleetState& state) { return !state.careful.routes.empty(); }

// The record before the first attempt, the problem's tables built (or their
// building cut short by the halt, or a quick proof of no plan found).
FleetState start_fleet_state(const TaskList& tasks, const CellMap& map, const FleetOptions& options);

// Whether every robot and package starts on a free map cell: the joint and
// conflict-based searches plan only such bodies, the only ones the library passes on.
bool bodies_start_on_free_cells(const FleetProblem& problem);

// The paths of the attempt in hand, every robot's free of collisions, become the plan.
void keep_plan(FleetState& state);

FleetAnswer answer_of(FleetState& state);
