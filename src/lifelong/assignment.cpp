/*
 * Hands waiting tasks to idle robots and later puts the packages of those tasks on the map, with
 * queue.robots linking the two halves. assign_free_robots appends a robot once its task is set,
 * and let_packages_appear drops it when its package is down or its task is a visit. Both look up
 * tasks through the queued robot, so a robot must keep its task while it is queued.
 */
#include "lifelong/assignment.h"

#include <algorithm>
#include <limits>

void assign_free_robots(const CompetitionMap& map, std::vector<RobotState>& robots, TaskStream& stream,
                        AppearanceQueue& queue, size_t per_cell, int64_t step, std::vector<Event>& events) {
  const auto& tasks = *stream.tasks;
  const auto first_cell = [&](int32_t task) { return static_cast<size_t>(tasks[static_cast<size_t>(task)].front()); };
  // Only the first call has to fill this; later calls rely on the counts having been zeroed at the
  // end of the one before.
  queue.claimed.resize(static_cast<size_t>(map.height) * static_cast<size_t>(map.width), 0);
  const auto claim = [&](int32_t task, int delta) {
    uint8_t& count = queue.claimed[first_cell(task)];
    // Held at 255, because 256 stored in a uint8_t would become 0 and make a crowded cell look
    // free.
    count = static_cast<uint8_t>(std::min(255, count + delta));
  };
  for (const int32_t robot : queue.robots) claim(robots[static_cast<size_t>(robot)].task, 1);
  const size_t most = per_cell == 0 ? SIZE_MAX : per_cell;
  for (size_t robot = 0; robot < robots.size() && !stream.waiting.empty(); ++robot) {
    RobotState& state = robots[robot];
    if (state.task != NO_TASK || state.delivered) continue;
    size_t best = stream.waiting.size();
    int32_t best_distance = std::numeric_limits<int32_t>::max();
    // `waiting` ascends, so the first of equal distance is the earlier task.
    for (size_t i = 0; i < stream.waiting.size(); ++i) {
      if (queue.claimed[first_cell(stream.waiting[i])] >= most) continue;
      const int32_t distance = manhattan(map, state.cell, tasks[static_cast<size_t>(stream.waiting[i])].front());
      if (distance < best_distance) {
        best_distance = distance;
        best = i;
      }
    }
    // Whether a task is open depends on claims, not on the robot, and claims only grow in this
    // loop, so later robots would find nothing either.
    if (best == stream.waiting.size()) break;
    const int32_t task = stream.waiting[best];
    if (!is_visit(tasks[static_cast<size_t>(task)])) claim(task, 1);
    // An order-keeping erase, since the tie-break above needs `waiting` to stay ascending.
    stream.waiting.erase(stream.waiting.begin() + static_cast<std::ptrdiff_t>(best));
    stream.phase[static_cast<size_t>(task)] = TaskPhase::Assigned;
    state.task = task;
    state.stage = 0;
    state.package = NOWHERE;
    state.last_progress = step;
    events.push_back({step, EventKind::Assigned, task, static_cast<int32_t>(robot)});
    queue.robots.push_back(static_cast<int32_t>(robot));
  }
  for (const int32_t robot : queue.robots) queue.claimed[first_cell(robots[static_cast<size_t>(robot)].task)] = 0;
}

void let_packages_appear(const CompetitionMap& map, std::vector<RobotState>& robots, const TaskStream& stream,
                         AppearanceQueue& queue, bool on_arrival, size_t most_packages, std::vector<uint8_t>& occupied, int64_t step,
                         std::vector<Event>& events) {
  const auto& tasks = *stream.tasks;
  size_t on_map = 0;
  for (const RobotState& robot : robots) on_map += robot.package != NOWHERE;
  // The predicate also does the placing. Each refusal returns before anything is changed, so a
  // refused robot keeps its place in the queue for the next call.
  std::erase_if(queue.robots, [&](int32_t robot) {
    RobotState& state = robots[static_cast<size_t>(robot)];
    const std::vector<int32_t>& errands = tasks[static_cast<size_t>(state.task)];
    if (is_visit(errands)) return true;
    const int32_t cell = errands.front();
    if (occupied[static_cast<size_t>(cell)]) return false;
    if (on_arrival && !adjacent(map, state.cell, cell)) return false;
    if (on_map >= most_packages) return false;
    ++on_map;
    // Marked at once, so that a later robot in the queue with the same first cell waits.
    occupied[static_cast<size_t>(cell)] = 1;
    state.package = cell;
    state.stage = advanced_stage(errands, 0, state.cell, cell);
    state.last_progress = step;
    events.push_back({step, EventKind::Appeared, state.task, robot});
    return true;
  });
}
