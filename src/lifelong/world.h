// The state of a lifelong run at one step: every robot's cell, its package's
// cell (NOWHERE when it has none on the map), its task and how far the task
// has come, and the record of what happened (the events). A robot's task is
// its package's errands: the first cell is where the package appears, the
// others are cells the package must be pushed over in order, the last where
// it leaves the map; a task of one cell is a visit by the robot itself.
#pragma once

#include <cstdint>
#include <vector>

#include "documents/competition.h"
#include "lifelong/grid_moves.h"

inline constexpr int32_t NO_TASK = -1;

enum class EventKind { Revealed, Skipped, Assigned, Appeared, Delivered, Visited };

struct Event {
  int64_t step = 0;
  EventKind kind = EventKind::Revealed;
  int32_t task = NO_TASK;
  int32_t robot = -1;  // -1 for Revealed and Skipped
};

struct RobotState {
  int32_t cell = NOWHERE;
  int32_t package = NOWHERE;
  int32_t task = NO_TASK;
  int32_t stage = 0;        // the index of the next errand to reach
  bool delivered = false;   // the package stands on its last cell this step and leaves the map at the next
  int64_t last_progress = 0;  // the last step its task came on (assigned, appeared, an errand reached)
};

// The body of a robot that a window plan moves from a step on: its package
// unless that leaves the map at the next step.
inline int32_t lasting_package(const RobotState& robot) { return robot.delivered ? NOWHERE : robot.package; }

const char* event_name(EventKind kind);

// True for a task of one cell.
inline bool is_visit(const std::vector<int32_t>& errands) { return errands.size() == 1; }

// The stage after the package (or, for a visit, the robot) stands on
// `package` (`robot`): the errands reached in order advance it. Searches and
// execution both call this, so a plan and its execution agree.
inline int32_t advanced_stage(const std::vector<int32_t>& errands, int32_t stage, int32_t robot, int32_t package) {
  const size_t count = errands.size();
  if (count == 1) return stage == 0 && robot == errands[0] ? 1 : stage;
  if (package == NOWHERE) return stage;
  while (static_cast<size_t>(stage) < count && package == errands[static_cast<size_t>(stage)]) ++stage;
  return stage;
}
