// The robots that made way inside a group's joint search, each planned on
// alone from where the search left it: its joint path up to the search's
// last step, then its own timed search from there among every path held.
// A robot that must leave its cells to another's package finds that out
// here rather than after a new start from its first cell. Deterministic.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "fleet/fleet_problem.h"
#include "fleet/reservations.h"

struct GoingOn {
  std::optional<std::vector<IndexPath>> paths;  // per robot of `robots`, when every one found a way on
  std::vector<AgentId> failed;                  // those that found none
  uint64_t expansions = 0;
};

// `around` holds the paths of every robot outside `robots` and is as it was
// on return. `joint` per robot of `robots`: its path in the joint search,
// every one of the same length (the search's steps). Robots with packages
// are planned on first, each kind in ascending order; a robot keeps off the
// cells the others not planned on yet stand on, while that is cheap.
GoingOn go_on_alone(const FleetProblem& problem, const std::vector<uint8_t>& goals, Reservations& around,
                    const std::vector<AgentId>& robots, const std::vector<IndexPath>& joint, uint64_t expansions,
                    const Halt& halt, TimedScratch& scratch);
