// A robot's next moves ranked by how near each leaves it to finishing its
// task, for the one-step planner (pibt_step.h): a walk to a free
// neighbouring cell, a push of its package one cell on (the robot stepping
// onto the package's cell), or a wait. A pusher's moves are ranked by exact
// (package, side) distances (side_distances.h) and, while it walks to its
// package, by its walk to a side it can push from, round the package; a
// move that reaches an errand ranks above every move that does not. The
// ranking looks only at the static map; who stands where is the planner's.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "lifelong/task_stream.h"
#include "lifelong/window_reservations.h"

struct RankedMove {
  WindowStep to;              // the robot's cells after the move
  int32_t entered = NOWHERE;  // the one cell the move takes that its bodies do not hold now; NOWHERE for a wait
  int32_t from = NOWHERE;     // the cell the body entering `entered` leaves
  int32_t heading = -1;       // index into HEADINGS; -1 for a wait
  uint64_t key = 0;           // lower ranks first
};

// What a robot's ranking remembers between steps: once a pusher comes near
// its package it ranks by the walk round the package until its task changes,
// so that a walk round that first leads away is not undone a step later.
// A robot that has stood still for a few steps ranks its moves with a
// random share, so that a crowd whose members all wait for each other
// breaks up. A pusher whose package has not moved for a few steps ranks by
// distances round the packages that stand in its way (detour_distances.h),
// made then and kept a while, so that it leads its package round a clump
// of packages instead of waiting for it.
struct RankMemory {
  int32_t task = NO_TASK;
  bool near = false;
  WindowStep last;       // its cells when last ranked
  uint32_t stalled = 0;  // steps it has stood still since
  int32_t held_at = NOWHERE;  // its package's cell when last ranked
  uint32_t held = 0;          // steps its package has stood there since
  DistanceTable detour;       // to `detour_goal`, round the packages standing when it was made
  int32_t detour_goal = NOWHERE;
  uint32_t detour_age = 0;    // steps since it was made
};

struct RankScratch {
  std::vector<uint32_t> stamp;  // per cell
  std::vector<uint32_t> cost;   // per cell, valid where stamp is current
  uint32_t stamp_now = 0;
  std::vector<std::pair<uint32_t, int32_t>> heap;
  std::vector<uint8_t> walls;   // per cell, zero between uses
};

struct AisleLocks;

struct RankContext {
  const CompetitionMap* map = nullptr;
  const TaskStream* stream = nullptr;
  DistanceTables* tables = nullptr;
  const std::vector<uint8_t>* pending = nullptr;  // per cell: a queued package waits to appear there
  const std::vector<int32_t>* holder = nullptr;   // per cell: the robot whose body stands there, or -1
  const std::vector<RobotState>* robots = nullptr;
  AisleLocks* locks = nullptr;  // the ways packages take in tight aisles (aisle_locks.h); none: no rule
};

// The moves of `robot` that the static map allows, best first, ties broken by `draw`. Returns how many.
size_t ranked_moves(const RankContext& context, const RobotState& robot, RankMemory& memory, uint64_t draw,
                    RankScratch& scratch, std::array<RankedMove, 5>& moves);
