/*
 * Runs a planning session step by step behind a handle, with no end set in advance. start_lifelong
 * checks the grid, the options and the starts and builds the problem and the session from them.
 * Each lifelong_step then checks its input, and step_with adds the new tasks to the problem,
 * reveals them, advances the session and reports the events and the robots' cells. The problem and
 * session persist between calls, while the log is emptied after each step.
 */
#include "pushplan/lifelong.h"

#include <limits>

#include "lifelong/lifelong.h"

namespace pushplan {

// start_session is given the problem that lies here, and step_with later adds tasks to that same
// problem but passes extend_stream only the stream. So keep both members together, and do not
// replace or move the problem while the session runs.
struct LifelongState {
  CompetitionProblem problem;
  ::LifelongSession session;
};

namespace {

// Cells are numbered row by row. The cell must be on the grid: (0, width) would give the same
// index as (1, 0).
int32_t index_of(const CompetitionMap& map, Cell cell) { return cell.row * map.width + cell.column; }
// The inverse of index_of: with a width of 5, index 13 is (2, 3).
Cell cell_of(const CompetitionMap& map, int32_t index) { return {index / map.width, index % map.width}; }

bool on_grid(const CompetitionMap& map, Cell cell) {
  return cell.row >= 0 && cell.row < map.height && cell.column >= 0 && cell.column < map.width;
}

std::string cell_text(Cell cell) {
  std::string text = "(";
  text += std::to_string(cell.row);
  text += ", ";
  text += std::to_string(cell.column);
  text += ")";
  return text;
}

// The names come from planner_name, so the two cannot drift apart, but a new planner is accepted
// only once it is in this list.
std::optional<LifelongPlanner> planner_named(const std::string& name) {
  for (const LifelongPlanner planner : {LifelongPlanner::Pibt, LifelongPlanner::Window, LifelongPlanner::Baseline})
    if (name == planner_name(planner)) return planner;
  return std::nullopt;
}

std::optional<AisleWays> aisle_ways_named(const std::string& name) {
  if (name == "columns") return AisleWays::Columns;
  if (name == "all") return AisleWays::All;
  if (name == "free") return AisleWays::Free;
  return std::nullopt;
}

}  // namespace

std::variant<LifelongSession, Error> start_lifelong(const BlockedBitmap& grid, const std::vector<Cell>& starts,
                                                    const LifelongOptions& options) {
  // The signs are tested before the casts, as a negative side would become a huge size, and the
  // product is taken in size_t so that a large grid does not overflow an int.
  if (grid.height <= 0 || grid.width <= 0 ||
      grid.blocked.size() != static_cast<size_t>(grid.height) * static_cast<size_t>(grid.width))
    return Error{"the grid's bitmap does not hold height * width flags"};
  const auto planner = planner_named(options.planner);
  if (!planner) return Error{"the planner is pibt, window or baseline, not " + options.planner};
  // The range is written as a negation so that NaN, which fails every comparison, is refused as
  // well; the step time below is tested the same way.
  if (options.package_share && !(*options.package_share > 0 && *options.package_share <= 1))
    return Error{"the package share is above 0 and at most 1"};
  if (options.step_seconds && !(*options.step_seconds > 0)) return Error{"the step time is above 0 seconds"};
  const auto ways = aisle_ways_named(options.aisle_ways);
  if (!ways) return Error{"the aisle ways are columns, all or free, not " + options.aisle_ways};
  if (options.appear_apart < 0 || options.appear_apart > 64) return Error{"the appear distance is 0 to 64 cells"};
  if (options.raise_after < 0 || options.raise_after > (int64_t{1} << 30))
    return Error{"the raise wait is 0 to 1073741824 steps"};
  auto state = std::make_shared<LifelongState>();
  CompetitionProblem& problem = state->problem;
  problem.map.height = grid.height;
  problem.map.width = grid.width;
  problem.map.free.resize(grid.blocked.size());
  // The public bitmap marks blocked cells and the map marks free ones, so each flag is turned
  // round.
  for (size_t i = 0; i < grid.blocked.size(); ++i) problem.map.free[i] = grid.blocked[i] ? 0 : 1;
  std::vector<uint8_t> taken(grid.blocked.size(), 0);
  for (const Cell start : starts) {
    // on_grid must come first, since the index is used to read the map's flags.
    if (!on_grid(problem.map, start) || !problem.map.free[static_cast<size_t>(index_of(problem.map, start))])
      return Error{"the start " + cell_text(start) + " is not a free cell of the grid"};
    uint8_t& seen = taken[static_cast<size_t>(index_of(problem.map, start))];
    if (seen) return Error{"two robots start on " + cell_text(start)};
    seen = 1;
    problem.starts.push_back(index_of(problem.map, start));
  }
  // Every task handed in is known at once.
  problem.revealed_at_once = std::numeric_limits<size_t>::max() / 2;
  ::LifelongOptions run;
  run.planner = *planner;
  run.step_seconds = options.step_seconds;
  run.step_expansions = options.step_expansions;
  // With neither a time nor an expansion limit given, a step gets one second; an expansion limit
  // alone leaves the time unset.
  if (!options.step_seconds && !options.step_expansions) run.step_seconds = 1.0;
  run.seed = options.seed;
  run.appear_on_arrival = options.appear_on_arrival;
  run.package_share = options.package_share;
  run.held_share = static_cast<size_t>(options.held_share);
  run.one_way_lanes = options.one_way_lanes;
  run.appear_apart = options.appear_apart;
  run.aisle_ways = *ways;
  run.raise_after = options.raise_after;
  if (options.table_cells_per_step) {
    if (*options.table_cells_per_step == 0) return Error{"the tables must settle at least one cell a step"};
    run.table_cells_per_step = options.table_cells_per_step;
  }
  if (options.table_megabytes) {
    // The upper bound keeps the shift to bytes in range: 2^30 megabytes are 2^50 bytes.
    if (*options.table_megabytes == 0 || *options.table_megabytes > (uint64_t{1} << 30))
      return Error{"the tables' memory must be 1 to 1073741824 megabytes"};
    run.table_bytes = *options.table_megabytes << 20;
  }
  // The caller decides when the session ends, so the step count is no limit here.
  run.steps = std::numeric_limits<int64_t>::max();
  state->session = start_session(problem, run);
  return LifelongSession{std::move(state)};
}

namespace {

// Every task is checked before any is added, so a refusal leaves the session as it was.
std::optional<Error> refused_tasks(const CompetitionMap& map, const std::vector<std::vector<Cell>>& new_tasks) {
  for (const auto& task : new_tasks) {
    if (task.empty()) return Error{"a task has no cells"};
    for (const Cell cell : task)
      if (!on_grid(map, cell)) return Error{"the task cell " + cell_text(cell) + " is off the grid"};
  }
  return std::nullopt;
}

LifelongStep step_with(LifelongState& state, const std::vector<std::vector<Cell>>& new_tasks);

}  // namespace

std::variant<LifelongStep, Error> lifelong_step(LifelongSession& handle,
                                                const std::vector<std::vector<Cell>>& new_tasks) {
  // The handle must hold a state, as one from start_lifelong does.
  LifelongState& state = *handle.state;
  if (auto refused = refused_tasks(state.problem.map, new_tasks)) return *refused;
  return step_with(state, new_tasks);
}

std::variant<LifelongStep, Error> lifelong_step(LifelongSession& handle,
                                                const std::vector<std::vector<Cell>>& new_tasks,
                                                const std::vector<RobotBodies>& current) {
  LifelongState& state = *handle.state;
  const CompetitionMap& map = state.problem.map;
  if (auto refused = refused_tasks(map, new_tasks)) return *refused;
  std::vector<WindowStep> bodies;
  for (const RobotBodies& robot : current) {
    // A robot off the grid becomes NOWHERE and is left for take_observed to judge. A package off
    // the grid is refused just below, as NOWHERE would read as a robot without a package.
    const auto index = [&](Cell cell) { return on_grid(map, cell) ? index_of(map, cell) : NOWHERE; };
    bodies.push_back({index(robot.robot), robot.package ? index(*robot.package) : NOWHERE});
    if (robot.package && bodies.back().package == NOWHERE)
      return Error{"the package cell " + cell_text(*robot.package) + " is off the grid"};
  }
  // The observed bodies go in before the step is worked out, and after the tasks are checked, so a
  // refused task never leaves a half-taken observation behind.
  if (auto why = take_observed(state.session, bodies)) return Error{*why};
  return step_with(state, new_tasks);
}

namespace {

LifelongStep step_with(LifelongState& state, const std::vector<std::vector<Cell>>& new_tasks) {
  CompetitionProblem& problem = state.problem;
  ::LifelongSession& session = state.session;
  for (const auto& task : new_tasks) {
    std::vector<int32_t> cells;
    for (const Cell cell : task) cells.push_back(index_of(problem.map, cell));
    problem.tasks.push_back(std::move(cells));
  }
  // The stream is extended once the tasks are in the problem, and before the reveal, which works
  // on the stream.
  extend_stream(session.stream);
  // Taken before reveal and advance add to the log, so the events from this index on are those of
  // this call.
  const size_t first_event = session.log.events.size();
  reveal(session.stream, session.tables, problem.revealed_at_once, session.step, session.log.events);
  advance(session);
  LifelongStep step;
  step.step = session.step;
  step.finished = session.stream.finished;
  for (size_t e = first_event; e < session.log.events.size(); ++e) {
    const Event& event = session.log.events[e];
    // The caller handed these tasks in and needs no event to learn of them.
    if (event.kind == EventKind::Revealed) continue;
    step.events.push_back({event.step, event_name(event.kind), event.task, event.robot});
  }
  for (const RobotState& robot : session.robots) {
    RobotCells cells;
    cells.robot = cell_of(problem.map, robot.cell);
    const int32_t package = lasting_package(robot);
    if (package != NOWHERE) cells.package = cell_of(problem.map, package);
    // A delivered task is no longer reported, even while the robot's state still names it.
    if (robot.task != NO_TASK && !robot.delivered) cells.task = robot.task;
    step.robots.push_back(cells);
  }
  // A session may run for ever: the log's records are the caller's, not kept here.
  session.log.events.clear();
  session.log.states.clear();
  session.log.step_seconds.clear();
  return step;
}

}  // namespace

}  // namespace pushplan
