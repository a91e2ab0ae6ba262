// Corridor reasoning for the high level: a chain of cells with two free
// neighbours each, and the earliest times a robot alone can bring a body onto
// a cell. When two robots' bodies cross a corridor from opposite ends, no plan
// without conflicts has both arrive at their far ends early, which splits the
// node once where one-step constraints would move the meeting along the
// corridor a step per split. The tables give lower bounds only, so the split
// stays sound whatever they miss.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "optimal/low_level.h"

struct Corridor {
  std::array<int32_t, 2> ends = {OPTIMAL_NO_CELL, OPTIMAL_NO_CELL};  // the cells just outside the chain
  std::vector<int32_t> chain;  // from the side of ends[0] to that of ends[1]
};

// The corridor whose chain holds `cell`; none when the cell has not exactly
// two free neighbours, or its chain closes on itself or ends on one cell twice.
std::optional<Corridor> corridor_through(const OptimalGrid& grid, int32_t cell);

// Earliest arrivals, remembered per robot (by its start cell), cell and barred step.
struct ArrivalTables {
  struct Known {
    int32_t time = 0;
    bool exact = false;  // else only a lower bound: the search stopped at this time
  };
  std::unordered_map<uint64_t, Known> known;
  std::vector<uint32_t> stamp;  // per (package, robot) state: the search that reached it
  uint32_t search = 0;
  std::vector<int32_t> level, next_level;
};

// A lower bound on the first time a body of the robot, alone on the map and
// under no constraints, stands on `cell`, counting only arrivals that do not
// step from `barred` (OPTIMAL_NO_CELL: none). Searched up to `most_time`, which
// it returns when not reached by then; maps of more than `most_cells` cells get 0.
int32_t earliest_arrival(ArrivalTables& tables, const OptimalGrid& grid, const OptimalJob& job, int32_t cell,
                         int32_t barred, int32_t most_time, int32_t most_cells = 4096);

// The corridor split of a conflict between `first` and `second` at `time`
// on `cell` (vertex) or between `cell` and `other` (edge): their two range
// constraints, first's then second's, each forbidding the robot any body
// on its far end up to a time that its current path breaks. None when the
// conflict is no head-on crossing of a corridor, or the bounds leave a
// child its current path.
std::optional<std::array<OptimalConstraint, 2>> corridor_split(ArrivalTables& tables, const OptimalGrid& grid,
                                                               const std::vector<OptimalJob>& jobs,
                                                               const std::array<const OptimalPath*, 2>& paths,
                                                               std::array<int32_t, 2> robots, int32_t time,
                                                               bool edge, int32_t cell, int32_t other);
