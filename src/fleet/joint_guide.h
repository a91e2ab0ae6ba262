// What the joint search steers each robot with a package by: an estimate of
// the moves (pushes and the walks between them) from a robot and package
// position to the goal, exact for a robot beside its package within a window
// of the map around its start and goal, where turning a package means walking
// round it. Only orders a robot's moves; never decides what is possible.
#pragma once

#include <cstdint>
#include <vector>

#include "fleet/fleet_problem.h"

// Estimates at or above this mean no way was found within the window.
inline constexpr int32_t GUIDE_FAR = 1 << 20;

struct PusherGuide {
  // The window: map rows [top, top + rows) and columns [left, left + columns).
  int32_t top = 0;
  int32_t left = 0;
  int32_t rows = 0;
  int32_t columns = 0;
  // Per window cell and side (the direction from the package to the robot):
  // the moves to the goal with the package there and the robot on that side.
  std::vector<uint16_t> beside;
  // Per window cell: the moves to the goal from a robot there, its package on its start.
  std::vector<uint16_t> approach;
};

struct JointGuide {
  std::vector<PusherGuide> pushers;  // per robot; empty windows for robots without a package or not guided yet
  std::vector<uint8_t> guided;       // per robot: 1 once its window was looked for
  // Per map cell and pair of its sides: the steps a robot walks round a
  // package on that cell from one side to the other (0 not yet known, 255 none).
  std::vector<uint8_t> walks;
  uint64_t bytes = 0;
};

// Adds the windows of the robots in `robots` that have none yet. False when the halt came first.
bool guide_robots(const FleetProblem& problem, const std::vector<AgentId>& robots, const Halt& halt,
                  JointGuide& guide);

// The estimate for robot `agent` on `robot` with its package on `package`;
// 0 once the package stands on its goal.
int32_t guide_moves(const JointGuide& guide, const FleetProblem& problem, AgentId agent, int32_t robot,
                    int32_t package);
