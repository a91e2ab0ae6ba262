// The path of one robot among paths it may collide with: A* over (time,
// robot cell, package cell) whose cost is the path's steps plus a penalty for
// each collision with the paths held, ending only where its robot and package
// may stay once the others have passed. The robot's own path must not be held.
// Gives up after a number of expansions, past its last time step or at the halt, and says which.
#pragma once

#include <cstdint>
#include <vector>

#include "fleet/path_table.h"
#include "fleet/timed_search.h"

inline constexpr int32_t NO_COLLISIONS = -1;

struct RepairLimits {
  uint64_t expansions = 0;
  Halt halt{};
  int32_t penalty = 1;  // steps a collision is worth; NO_COLLISIONS: none allowed at all
  // Cells the robot may pass but not end on (the goals of the others), or null.
  const std::vector<uint8_t>* keep_clear = nullptr;
};

TimedResult repair_search(const FleetGrid& grid, const RobotJob& job, AgentId robot, const PathTable& table,
                          const RepairLimits& limits, TimedScratch& scratch);

// Goes on with the last repair_search in `scratch`, which ended Capped, for
// the same robot, table and limits but a higher cap: the result a fresh call
// with that cap gives, its expansions counted from the fresh call's start,
// without making the first ones again.
TimedResult resume_repair_search(const FleetGrid& grid, const RobotJob& job, AgentId robot, const PathTable& table,
                                 const RepairLimits& limits, TimedScratch& scratch);
