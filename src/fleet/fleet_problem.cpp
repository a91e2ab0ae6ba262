/*
 * Turns the task list into jobs on grid indices and looks for early proofs that no plan exists.
 * The build first gives all robots their indices, since the shared-start check compares them, then
 * tests each robot's goal and pushes, and last asks about frozen packages across the whole task
 * list. A proof or a halt ends it early, so callers must look at both before using the jobs. The
 * larger state tables are a separate, later step that needs the push tables already in place.
 */
#include "fleet/fleet_problem.h"

#include "coordinator/frozen_packages.h"
#include "fleet/push_distance.h"

namespace {

// Built by appending: GCC 12 reports a false overlap for chains of operator+ on strings.
std::string cell_text(Cell cell) {
  std::string text = "(";
  text.append(std::to_string(cell.row)).append(", ").append(std::to_string(cell.column)).append(")");
  return text;
}

bool free_cell(const FleetGrid& grid, int32_t index) {
  return index < grid.height * grid.width && grid.free[static_cast<size_t>(index)];
}

// The first pair of robots whose cells (robot or package) meet at the start.
std::optional<std::string> shared_start(const FleetProblem& problem) {
  // Maps a cell to the first robot seen on it. A second robot on that cell is a clash, while a
  // robot whose own start and package share a cell is passed over.
  std::map<int32_t, AgentId> holders;
  for (size_t robot = 0; robot < problem.jobs.size(); ++robot) {
    const RobotJob& job = problem.jobs[robot];
    for (const int32_t cell : {job.start, job.package}) {
      if (cell == FLEET_NO_CELL) continue;
      const auto [at, fresh] = holders.emplace(cell, static_cast<AgentId>(robot));
      if (fresh || at->second == static_cast<AgentId>(robot)) continue;
      std::string why = "impossible, robots ";
      why.append(std::to_string(at->second)).append(" and ").append(std::to_string(robot));
      why.append(" start on the same cell ").append(cell_text(cell_of(problem.grid, cell)));
      return why;
    }
  }
  return std::nullopt;
}

// Whether the robot, starting on a cell it may leave but never enter (blocked
// or off the map) right behind its package, pushes it at its first step onto
// a cell from which pushes reach the goal: the push distances, which push
// only from free cells, leave that first push out.
bool first_push_helps(const FleetGrid& grid, const RobotJob& job) {
  // From a free start the push distances already cover this push, so there is nothing to add. The
  // caller must have set job.distances before asking.
  if (free_cell(grid, job.start)) return false;
  for (int direction = 0; direction < 4; ++direction) {
    if (neighbour(grid, job.start, direction) != job.package) continue;
    // With the robot at (0, -1) and its package at (0, 0), direction 3 matches and the package
    // would land on (0, 1); the pushes are then counted from there.
    const int32_t beyond = neighbour(grid, job.package, direction);
    int32_t pushes = FLEET_UNREACHABLE;
    if (beyond != FLEET_NO_CELL && settle_pushes(*job.distances, grid, beyond, Halt{}, pushes) &&
        pushes != FLEET_UNREACHABLE)
      return true;
  }
  return false;
}

}  // namespace

FleetProblem build_fleet_problem(const TaskList& tasks, const CellMap& map, const Halt& halt) {
  FleetProblem problem;
  auto grid = build_fleet_grid(map, halt);
  if (!grid) {
    problem.halted = true;
    return problem;
  }
  problem.grid = std::move(*grid);
  problem.jobs.resize(tasks.size());
  for (size_t robot = 0; robot < tasks.size(); ++robot) {
    const Task& task = tasks[robot];
    RobotJob& job = problem.jobs[robot];
    job.start = index_of_start(problem.grid, task.start);
    if (!task.package) continue;
    job.package = index_of_start(problem.grid, *task.package);
    // A package already on its goal keeps its own index as goal, even on a blocked cell or off the
    // map. Any other goal must be a free map cell, or job.goal stays FLEET_NO_CELL and the loop
    // below reports it.
    if (*task.package == task.goal) {
      job.goal = job.package;
    } else if (on_map(map, task.goal) && is_free(map, task.goal)) {
      job.goal = cell_index(map, task.goal);
    }
  }
  if (auto why = shared_start(problem)) {
    problem.impossible = why;
    return problem;
  }
  for (size_t robot = 0; robot < tasks.size(); ++robot) {
    RobotJob& job = problem.jobs[robot];
    if (job.package == FLEET_NO_CELL) continue;
    // Keeps the first reason, which belongs to the lowest-numbered robot that fails, while the
    // loop goes on to the later robots.
    const auto mark = [&](const std::string& why) {
      if (problem.impossible) return;
      problem.impossible = "impossible, robot ";
      problem.impossible->append(std::to_string(robot)).append(": ").append(why);
    };
    if (job.goal == FLEET_NO_CELL) {
      mark(std::string("its goal ").append(cell_text(tasks[robot].goal)).append(" is blocked or off the map"));
      continue;
    }
    // A package already on a goal that cannot be entered can never be pushed off it, and needs no distances.
    if (!free_cell(problem.grid, job.goal)) continue;
    FleetPushTable& table = fleet_push_table(*problem.distances, job.goal);
    // The tables live behind the problem's unique_ptr, so this pointer stays valid when the whole
    // problem is moved into the run's record.
    job.distances = &table;
    if (job.package == job.goal) continue;
    int32_t pushes = FLEET_UNREACHABLE;
    // False means the halt cut the search short, which says nothing about whether the goal can be
    // reached, so no reason is recorded for this robot.
    if (!settle_pushes(table, problem.grid, job.package, halt, pushes)) {
      problem.halted = true;
      return problem;
    }
    // Pushing means entering the package's cell, so a package on a cell that is not free can never
    // move. For the others an unreachable result counts as proof unless the robot's first push,
    // which the table leaves out, gets the package going.
    if (!free_cell(problem.grid, job.package) || (pushes == FLEET_UNREACHABLE && !first_push_helps(problem.grid, job)))
      mark("its package can never reach its goal");
  }
  if (problem.impossible) return problem;
  if (const auto robot = frozen_off_goal(tasks, map)) {
    problem.impossible = "impossible, robot ";
    problem.impossible->append(std::to_string(*robot)).append(": ").append(FROZEN_PACKAGE_REASON);
  }
  return problem;
}

void add_state_distances(FleetProblem& problem, const Halt& halt) {
  const auto cells = static_cast<uint64_t>(problem.grid.height) * static_cast<uint64_t>(problem.grid.width);
  if (cells > static_cast<uint64_t>(STATE_TABLE_MOST_CELLS)) return;
  for (RobotJob& job : problem.jobs) {
    if (job.package == FLEET_NO_CELL || !job.distances) continue;
    auto table = problem.states.find(job.goal);
    if (table == problem.states.end()) {
      // Each table is counted as cells squared in bytes: 1024 cells make 1 MiB, so a 128th table
      // fits and a 129th does not. Skipping instead of returning lets a later robot still share a
      // table already built for its goal.
      if ((problem.states.size() + 1) * cells * cells > STATE_TABLES_MOST_BYTES) continue;
      auto built = state_distances(problem.grid, job.goal, halt);
      if (!built) return;
      table = problem.states.emplace(job.goal, std::make_unique<StateDistances>(std::move(*built))).first;
    }
    job.states = table->second.get();
  }
}

std::vector<uint8_t> goals_of(const FleetProblem& problem) {
  // Sized with the outside cells, because a package that starts on its goal off the map has a goal
  // index past the map. Needs a problem without a proof of no plan, where every robot with a
  // package has a goal index.
  std::vector<uint8_t> goals(static_cast<size_t>(grid_size(problem.grid)), 0);
  for (const RobotJob& job : problem.jobs)
    if (job.package != FLEET_NO_CELL) goals[static_cast<size_t>(job.goal)] = 1;
  return goals;
}

Path to_path(const FleetGrid& grid, const IndexPath& path) {
  Path cells;
  cells.reserve(path.size());
  for (const IndexStep& step : path) cells.push_back({cell_of(grid, step.robot), cell_of(grid, step.package)});
  return cells;
}
