// The plan under improvement in the fleet's terms: the problem's jobs, one
// path per robot in grid indices, every path held in the reservations, and
// each robot's own shortest path with the map to itself, from which its delay
// is counted. start_state gives none when the halt comes first or a path
// stands on a cell no start names off the map.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "fleet/fleet_problem.h"
#include "fleet/reservations.h"
#include "fleet/timed_search.h"
#include "model/task.h"
#include "planner/types.h"

struct ImproveState {
  FleetProblem problem;
  std::vector<uint8_t> goals;  // per cell: 1 on the goal of a robot with a package
  std::vector<IndexPath> paths;
  Reservations reservations;
  std::vector<IndexPath> alone;         // per robot: its shortest path alone; empty when its search gave up
  std::vector<uint64_t> alone_lengths;  // per robot: a lower bound on its path length
  uint64_t path_lengths = 0;            // of `paths`
  TimedScratch scratch;
  uint64_t expansions = 0;
};

std::optional<ImproveState> start_state(const TaskList& tasks, const CellMap& map, const std::vector<Path>& first,
                                        const Halt& halt);

// The robot's path among everyone the reservations hold, which must not
// hold its own: first ending off the others' goals, as a robot there would
// shut one for good, then anywhere. No longer than `longest` steps, each
// search expanding at most `cap` states; the expansions are counted in the state.
TimedResult replan_robot(ImproveState& state, AgentId robot, int32_t longest, uint64_t cap, const Halt& halt);

// A robot's path length less its own shortest.
inline uint64_t delay_of(const ImproveState& state, AgentId robot) {
  const auto r = static_cast<size_t>(robot);
  const uint64_t length = state.paths[r].size();
  return length > state.alone_lengths[r] ? length - state.alone_lengths[r] : 0;
}
