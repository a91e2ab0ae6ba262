// The assignment of revealed tasks to free robots (robots without a task):
// free robots in ascending number each take the waiting task whose first cell
// is nearest by Manhattan distance, the earlier task of the file on a tie,
// among the tasks whose package cell fewer than `per_cell` queued packages
// wait for (0: no limit). A task's package then waits in the appearance
// queue until its cell is free.
#pragma once

#include <vector>

#include "lifelong/task_stream.h"
#include "lifelong/world.h"

struct AppearanceQueue {
  std::vector<int32_t> robots;  // robots whose package has not appeared, in order of assignment
  std::vector<uint8_t> claimed;  // per cell, scratch: the queued packages that wait to appear there
};

void assign_free_robots(const CompetitionMap& map, std::vector<RobotState>& robots, TaskStream& stream,
                        AppearanceQueue& queue, size_t per_cell, int64_t step,
                        std::vector<Event>& events);

// Puts each queued package on its first cell when no robot or package stands
// there (in queue order, so an earlier package takes a shared cell first); a
// visit needs no package and leaves the queue at once. With `on_arrival`, a
// package appears only once its robot stands beside its cell, so that no
// package stands in the way while its robot is far; and only while fewer
// than `most_packages` packages are on the map. `occupied` (per cell)
// holds the bodies of this step and gains the packages that appear.
void let_packages_appear(const CompetitionMap& map, std::vector<RobotState>& robots, const TaskStream& stream,
                         AppearanceQueue& queue, bool on_arrival, size_t most_packages,
                         std::vector<uint8_t>& occupied, int64_t step,
                         std::vector<Event>& events);
