/*
 * Plans one window robot by robot: each state becomes a job, the job a path, and the path a
 * reservation that later searches must respect. The expansion budget and the deadline are shared
 * by the whole step, and once either runs out the remaining robots get waiting paths.
 */
#include "lifelong/window_plan.h"

// The job points into the stream and the tables instead of copying, so those entries must stay in
// place while it is used.
WindowJob robot_job(const CompetitionMap& map, const RobotState& robot, const TaskStream& stream,
                    DistanceTables& tables) {
  WindowJob job;
  job.start = {robot.cell, robot.package};
  if (robot.task == NO_TASK) return job;
  const std::vector<int32_t>& errands = (*stream.tasks)[static_cast<size_t>(robot.task)];
  job.errands = &errands;
  job.stage = robot.stage;
  if (static_cast<size_t>(robot.stage) >= errands.size()) return job;
  if (is_visit(errands)) {
    job.approach_cell = errands[0];
    job.approach = &walk_table(tables, errands[0]);
    return job;
  }
  job.pushes_after = &stream.pushes_after[static_cast<size_t>(robot.task)];
  if (robot.package == NOWHERE) {
    // The package is not on the map yet; window_search lets no robot step onto this cell, though
    // one already there may wait or leave.
    job.pending = errands[0];
    job.approach_cell = errands[0];
  } else {
    job.approach_cell = robot.package;
    // Tables start at the current stage: at stage 1 of 3 errands there are two, and estimate reads
    // them at stage - job.stage.
    for (size_t stage = static_cast<size_t>(robot.stage); stage < errands.size(); ++stage)
      job.pushes.push_back(&push_table(tables, errands[stage]));
  }
  // A robot beside its package needs no walking table: its estimate walks by Manhattan distance.
  if (robot.package == NOWHERE || !adjacent(map, robot.cell, robot.package))
    job.approach = &walk_table(tables, job.approach_cell);
  return job;
}

WindowPlan plan_window(const CompetitionMap& map, const std::vector<RobotState>& robots, const TaskStream& stream,
                       DistanceTables& tables, const std::vector<int32_t>& order, const PlanLimits& limits,
                       WindowReservations& reservations, WindowScratch& scratch) {
  clear_window_reservations(reservations);
  WindowPlan plan;
  plan.paths.resize(robots.size());
  plan.planned.assign(robots.size(), 0);
  for (const RobotState& robot : robots) {
    reservations.unplanned[static_cast<size_t>(robot.cell)] = 1;
    if (robot.package != NOWHERE) reservations.unplanned[static_cast<size_t>(robot.package)] = 1;
  }
  uint64_t remaining = limits.expansions.value_or(0);
  bool halted = false;
  // The order must name every robot, since a mark in unplanned is removed only at its robot's turn
  // and clearing the reservations leaves it.
  for (const int32_t id : order) {
    const RobotState& robot = robots[static_cast<size_t>(id)];
    // Its own marks must go first, or may_stand would refuse it even waiting in place.
    reservations.unplanned[static_cast<size_t>(robot.cell)] = 0;
    if (robot.package != NOWHERE) reservations.unplanned[static_cast<size_t>(robot.package)] = 0;
    const WindowJob job = robot_job(map, robot, stream, tables);
    if (!halted && limits.deadline && std::chrono::steady_clock::now() >= *limits.deadline) halted = true;
    if (!halted && limits.expansions && remaining == 0) halted = true;
    if (halted) {
      plan.paths[static_cast<size_t>(id)] = waiting_path(job, reservations.window);
      ++plan.left_waiting;
    } else {
      const SearchBudget budget{limits.per_robot, limits.expansions ? &remaining : nullptr, limits.deadline};
      WindowResult found = window_search(map, job, reservations, budget, scratch);
      plan.expansions += found.expansions;
      // Only the deadline ends a search as Halted; a spent shared budget is noticed at the next
      // robot's turn through remaining.
      if (found.end == WindowEnd::Halted) halted = true;
      plan.paths[static_cast<size_t>(id)] = std::move(found.path);
      plan.planned[static_cast<size_t>(id)] = 1;
    }
    reserve_window_path(reservations, id, plan.paths[static_cast<size_t>(id)]);
  }
  return plan;
}
