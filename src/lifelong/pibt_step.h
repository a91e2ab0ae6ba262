// The one-step planner of the fleet, priority inheritance with pushing:
// robots in the order given each take their best ranked move
// (move_ranking.h) whose cells are free at the next step; a move into a
// cell another robot holds now asks that robot to move first, recursively,
// and a refused request makes the asker try its next move. Every move takes
// at most one cell its robot does not hold, so a robot that is asked can
// always be refused back into waiting. Robots the budget does not reach wait.
// With the context's aisle ways (aisle_locks.h), a push against the way of a
// tight line is not taken.
// The result is free of collisions and swaps (the moves are settled once
// more as the baseline settles them, which changes nothing when the rule
// holds); the same robots, order, draws and expansions give the same steps.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "lifelong/move_ranking.h"

struct PibtLimits {
  std::optional<uint64_t> expansions;  // robots planned in the step, asked ones included
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

struct PibtScratch {
  std::vector<int32_t> holder;     // per cell: the robot whose body stands there now
  std::vector<int32_t> reserved;   // per cell: the robot whose body stands there next
  std::vector<int32_t> touched;    // cells of both to clear
  std::vector<uint8_t> status;     // per robot: 0 not planned, 1 being planned, 2 planned
  RankScratch rank;
};

struct PibtStep {
  std::vector<WindowStep> next;  // per robot
  uint64_t expansions = 0;
  size_t left_waiting = 0;
  size_t settled_back = 0;       // moves the final settling turned into waits
};

// `draws` per robot: the ties of its ranking this step. `memory` per robot, kept between steps.
PibtStep pibt_step(const RankContext& context, const std::vector<RobotState>& robots, const std::vector<int32_t>& order,
                   const std::vector<uint64_t>& draws, const PibtLimits& limits, std::vector<RankMemory>& memory,
                   PibtScratch& scratch);
