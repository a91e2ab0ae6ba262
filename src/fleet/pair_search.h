// The paths of two robots planned together among the robots already planned:
// A* over (time, both robots' cells and packages), each step any move of each
// robot that keeps off the reservations and off the other robot, ordered by
// the step plus the longer of the two robots' remaining state distances.
// Two robots that each need the other to move first (one's package in the
// way of the other, whose goal closes the passage the first needs) have no
// pair of paths planned one after the other, but one planned together.
// For maps small enough for state distances; gives up after a number of
// expansions, past its last time step or at the halt, and says which.
#pragma once

#include <cstdint>

#include "fleet/timed_search.h"

struct PairResult {
  SearchEnd end = SearchEnd::Exhausted;
  IndexPath first;  // when Found: both paths, of equal length
  IndexPath second;
  uint64_t expansions = 0;
};

// Searches only when both jobs' packages (when they have one) have state
// distances and start on the map, and the grid (its off-map starts
// included) has fewer than 4096 cells; otherwise it gives up at once (Capped).
PairResult pair_search(const FleetGrid& grid, const RobotJob& first, const RobotJob& second,
                       const Reservations& reservations, const SearchLimits& limits);
