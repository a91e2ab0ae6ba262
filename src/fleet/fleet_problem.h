// The task list in the fleet solver's terms: one RobotJob per robot on the
// fleet grid, with the push distances of every goal (searched only as far as
// they are asked for, push_distance.h) shared by the robots that have it, and
// the first reason the problem can have no plan that a quick look finds (two
// robots on one cell at the start, a package that no sequence of pushes can
// bring to its goal). Building stops when the halt comes first, and the
// problem then says so.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fleet/fleet_grid.h"
#include "fleet/timed_search.h"
#include "model/task.h"
#include "planner/types.h"

struct FleetProblem {
  FleetGrid grid;
  std::vector<RobotJob> jobs;                                   // indexed by AgentId
  std::unique_ptr<FleetPushTables> distances = std::make_unique<FleetPushTables>();  // by goal index
  std::map<int32_t, std::unique_ptr<StateDistances>> states;  // by goal index, once add_state_distances ran
  std::optional<std::string> impossible;
  bool halted = false;  // the halt came first: the tables are not all built, and no proof was looked for
};

FleetProblem build_fleet_problem(const TaskList& tasks, const CellMap& map, const Halt& halt = {});

// Gives the robots with packages the state distances of their goals, on maps
// of at most STATE_TABLE_MOST_CELLS cells, in ascending robot order while the
// tables weigh at most STATE_TABLES_MOST_BYTES; until the halt, which leaves the later robots without.
inline constexpr uint64_t STATE_TABLES_MOST_BYTES = uint64_t{128} << 20;
void add_state_distances(FleetProblem& problem, const Halt& halt = {});

// Per map cell: 1 on the goal of a robot with a package. A robot that ends on
// another's goal would shut that goal for good.
std::vector<uint8_t> goals_of(const FleetProblem& problem);

Path to_path(const FleetGrid& grid, const IndexPath& path);
