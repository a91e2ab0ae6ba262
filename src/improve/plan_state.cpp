/*
 * Turns a first joint plan into indexed, reserved paths and then replans single robots among the
 * others. start_state converts every path before it searches each robot alone for the delay
 * baseline, and fills the reservations last. replan_robot shares the scratch space and the
 * expansion count with those searches, but neither stores its path nor changes the reservations:
 * its caller must do both.
 */
#include "improve/plan_state.h"

namespace {

// A robot's own search alone gives up after this many expansions; its
// delay is then counted from one step.
constexpr uint64_t ALONE_CAP = uint64_t{1} << 18;

// Cells on the map are numbered row by row and the outside cells follow them: on a grid 3 high and
// 4 wide, (1, 2) is 6 and outside[1] is 12 + 1 = 13.
std::optional<int32_t> index_of(const FleetGrid& grid, Cell cell) {
  if (cell.row >= 0 && cell.row < grid.height && cell.column >= 0 && cell.column < grid.width)
    return cell.row * grid.width + cell.column;
  for (size_t k = 0; k < grid.outside.size(); ++k)
    if (grid.outside[k] == cell) return grid.height * grid.width + static_cast<int32_t>(k);
  return std::nullopt;
}

}  // namespace

std::optional<ImproveState> start_state(const TaskList& tasks, const CellMap& map, const std::vector<Path>& first,
                                        const Halt& halt) {
  ImproveState state;
  state.problem = build_fleet_problem(tasks, map, halt);
  // Paths and jobs are matched by position below, so their counts must agree.
  if (state.problem.halted || state.problem.impossible || first.size() != tasks.size()) return std::nullopt;
  // Exact distances, where the map is small enough for them, make every replanning search short.
  add_state_distances(state.problem, halt);
  if (halt.due()) return std::nullopt;
  const FleetGrid& grid = state.problem.grid;
  state.goals = goals_of(state.problem);
  state.paths.resize(first.size());
  for (size_t robot = 0; robot < first.size(); ++robot) {
    if (first[robot].empty()) return std::nullopt;
    for (const Step& step : first[robot]) {
      const auto at = index_of(grid, step.robot_cell), package = index_of(grid, step.package_cell);
      if (!at || !package) return std::nullopt;
      state.paths[robot].push_back({*at, *package});
    }
    state.path_lengths += first[robot].size();
  }
  state.reservations = empty_reservations(grid_size(grid));
  const Reservations nobody = empty_reservations(grid_size(grid));
  state.alone.resize(first.size());
  // A path that is not empty has at least one step, so 1 stays a true lower bound for a robot
  // whose search gives up.
  state.alone_lengths.assign(first.size(), 1);
  for (size_t robot = 0; robot < first.size(); ++robot) {
    const TimedResult found = timed_search(grid, state.problem.jobs[robot], nobody,
                                           SearchLimits{.expansions = ALONE_CAP, .halt = halt}, state.scratch);
    state.expansions += found.expansions;
    if (found.end == SearchEnd::Halted) return std::nullopt;
    if (found.end != SearchEnd::Found) continue;
    state.alone_lengths[robot] = found.path.size();
    state.alone[robot] = found.path;
  }
  for (size_t robot = 0; robot < first.size(); ++robot)
    reserve_path(state.reservations, static_cast<AgentId>(robot), state.paths[robot]);
  return state;
}

TimedResult replan_robot(ImproveState& state, AgentId robot, int32_t longest, uint64_t cap, const Halt& halt) {
  const RobotJob& job = state.problem.jobs[static_cast<size_t>(robot)];
  SearchLimits limits{.expansions = cap, .halt = halt, .keep_clear = &state.goals, .longest = longest};
  TimedResult found = timed_search(state.problem.grid, job, state.reservations, limits, state.scratch);
  state.expansions += found.expansions;
  // A halt is not retried. The second search gets the full cap again, so one call may expand twice
  // `cap`.
  if (found.end == SearchEnd::Exhausted || found.end == SearchEnd::Capped) {
    limits.keep_clear = nullptr;
    found = timed_search(state.problem.grid, job, state.reservations, limits, state.scratch);
    state.expansions += found.expansions;
  }
  return found;
}
