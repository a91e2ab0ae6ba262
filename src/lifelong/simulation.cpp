#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "lifelong/baseline.h"
#include "lifelong/lifelong.h"
#include "lifelong/side_distances.h"
#include "model/random.h"

namespace {

using Clock = std::chrono::steady_clock;

// A baseline robot plans this far ahead alone, and each of its searches expands at most this many states.
constexpr int32_t BASELINE_HORIZON = 64;
constexpr uint64_t BASELINE_EXPANSIONS = 1 << 15;

// The package share by default, and on a map of lanes: measured on the 2,500-robot warehouse over
// 5,000 steps, 0.05 finished 535 tasks with 160 / 51 in the first and last 1,000 steps, 0.03 finished
// 496 with 123 / 81; on the random map 0.03 finished 305 instead of 475.
constexpr double SHARE = 0.05;
constexpr double LANE_MAP_SHARE = 0.03;

// Steps a stalled robot stays raised above the others (LifelongOptions::raise_after): long enough to
// lead another robot back down a one-wide aisle to a place where they can pass.
constexpr int64_t RAISED_STEPS = 32;

// The shares of a step's time that the one-step planner's turns and its new tables may take.
constexpr double STEP_SHARE = 0.95;
constexpr double TABLE_SHARE = 0.5;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void record_state(LifelongSession& session) {
  for (const RobotState& robot : session.robots) {
    session.log.states.push_back(robot.cell);
    session.log.states.push_back(robot.package);
  }
}

// Whether robot `id`'s package has stood still so long that it is held in a knot.
bool held_in_knot(const LifelongSession& session, size_t id) {
  const int64_t held_steps = session.options.held_steps;
  return held_steps > 0 && session.robots[id].package != NOWHERE &&
         session.step - std::max(session.package_moved[id], session.robots[id].last_progress) >= held_steps;
}

// Where no package may appear (appear_apart): the cells within `reach` of a package on the map and the
// cells packages on the map are pushed to next. A package held in a knot keeps them clear too: one that
// appeared beside it would soon be held as well (measured on the 2,500-robot warehouse: 540 to 574 tasks
// and 0.70 to 0.81 of the first 1,000 steps' deliveries in the last when held packages kept nothing
// clear, against 571 to 608 and 0.81 to 0.89), though a robot sent to such a cell then waits until the
// knot comes apart.
void mark_kept_clear(LifelongSession& session, uint8_t value) {
  const CompetitionMap& map = session.problem->map;
  const int32_t reach = session.options.appear_apart;
  if (reach <= 0) return;
  for (size_t id = 0; id < session.robots.size(); ++id) {
    const RobotState& robot = session.robots[id];
    const int32_t package = lasting_package(robot);
    if (package == NOWHERE) continue;
    const int32_t row = package / map.width;
    const int32_t column = package % map.width;
    for (int32_t r = std::max(0, row - reach); r <= std::min(map.height - 1, row + reach); ++r)
      for (int32_t c = std::max(0, column - reach); c <= std::min(map.width - 1, column + reach); ++c)
        if (std::abs(r - row) + std::abs(c - column) <= reach)
          session.occupied[static_cast<size_t>(r * map.width + c)] = value;
    const std::vector<int32_t>& errands = session.problem->tasks[static_cast<size_t>(robot.task)];
    if (static_cast<size_t>(robot.stage) < errands.size())
      session.occupied[static_cast<size_t>(errands[static_cast<size_t>(robot.stage)])] = value;
  }
}

void mark_occupied(LifelongSession& session, uint8_t value) {
  for (const RobotState& robot : session.robots) {
    session.occupied[static_cast<size_t>(robot.cell)] = value;
    if (robot.package != NOWHERE) session.occupied[static_cast<size_t>(robot.package)] = value;
  }
}

// A robot's task that reached its last errand at this step is finished; the
// robot is free, and its package gone, from the next step on.
void note_progress(LifelongSession& session, int64_t step) {
  for (size_t id = 0; id < session.robots.size(); ++id) {
    RobotState& robot = session.robots[id];
    if (robot.task == NO_TASK || robot.delivered) continue;
    const std::vector<int32_t>& errands = session.problem->tasks[static_cast<size_t>(robot.task)];
    const int32_t stage = advanced_stage(errands, robot.stage, robot.cell, robot.package);
    if (stage == robot.stage) continue;
    robot.stage = stage;
    robot.last_progress = step;
    if (static_cast<size_t>(stage) < errands.size()) continue;
    robot.delivered = true;
    session.log.events.push_back(
        {step, is_visit(errands) ? EventKind::Visited : EventKind::Delivered, robot.task, static_cast<int32_t>(id)});
    finish(session.stream, robot.task);
  }
}

void free_delivered(LifelongSession& session) {
  for (RobotState& robot : session.robots)
    if (robot.delivered) {
      robot.delivered = false;
      robot.task = NO_TASK;
      robot.stage = 0;
      robot.package = NOWHERE;
    }
}

void reveal_more(LifelongSession& session, int64_t step) {
  reveal(session.stream, session.tables, session.problem->revealed_at_once, step, session.log.events);
}

// Cut robots first, then robots with a task: those raised (the earliest raised first, then by the draw
// of their raising), then the longest without progress first, then the seed's draw.
std::vector<int32_t> planning_order(const LifelongSession& session) {
  std::vector<int32_t> order(session.robots.size());
  std::iota(order.begin(), order.end(), 0);
  const bool raising = !session.raised_at.empty();
  const auto key = [&](int32_t id) {
    const size_t at = static_cast<size_t>(id);
    const RobotState& robot = session.robots[at];
    const bool raised = raising && session.raised_at[at] >= 0;
    return std::tuple(session.left_waiting[at] ? 0 : 1, robot.task == NO_TASK ? 1 : 0, raised ? 0 : 1,
                      raised ? session.raised_at[at] : 0, raised ? session.raised_draw[at] : 0,
                      robot.last_progress, session.tiebreak[at]);
  };
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return key(a) < key(b); });
  return order;
}

// The tables that the next plans need: every task's errands and packages on the way.
void drop_unused_tables(LifelongSession& session) {
  std::vector<uint8_t> keep(session.occupied.size(), 0);
  for (const RobotState& robot : session.robots) {
    if (robot.task == NO_TASK) continue;
    for (const int32_t cell : session.problem->tasks[static_cast<size_t>(robot.task)])
      keep[static_cast<size_t>(cell)] = 1;
    if (robot.package != NOWHERE) keep[static_cast<size_t>(robot.package)] = 1;
  }
  release_unused(session.tables, keep);
}

void plan_fleet(LifelongSession& session, Clock::time_point deadline_from) {
  if (session.tables.walk.size() + session.tables.push.size() > 4 * session.robots.size() + 1024)
    drop_unused_tables(session);
  PlanLimits limits;
  limits.per_robot = session.options.per_robot_expansions;
  limits.expansions = session.options.step_expansions;
  if (session.options.step_seconds)
    limits.deadline = deadline_from + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(*session.options.step_seconds));
  session.plan = plan_window(session.problem->map, session.robots,
                             session.stream, session.tables, planning_order(session), limits, session.reservations,
                             session.scratch);
  session.plan_step = session.step;
  session.log.expansions += session.plan.expansions;
  session.log.robots_left_waiting += session.plan.left_waiting;
  for (size_t id = 0; id < session.robots.size(); ++id) session.left_waiting[id] = !session.plan.planned[id];
}

// Each robot alone: its own path when it has none left or its task changed. Robots in order of
// priority search while the step's budget lasts; a robot it does not reach waits, and searches at a
// later step.
void move_baseline(LifelongSession& session, Clock::time_point start) {
  const CompetitionMap& map = session.problem->map;
  const size_t count = session.robots.size();
  std::vector<WindowStep> now(count), wanted(count), stay(count);
  std::optional<Clock::time_point> deadline;
  if (session.options.step_seconds)
    deadline = start + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(STEP_SHARE * *session.options.step_seconds));
  uint64_t remaining = session.options.step_expansions.value_or(UINT64_MAX);
  for (size_t id = 0; id < count; ++id) {
    const RobotState& robot = session.robots[id];
    now[id] = {robot.cell, robot.package};
    stay[id] = {robot.cell, lasting_package(robot)};
  }
  for (const int32_t robot_id : planning_order(session)) {
    const size_t id = static_cast<size_t>(robot_id);
    const RobotState& robot = session.robots[id];
    WindowPath& own = session.own[id];
    size_t& at = session.own_at[id];
    const bool off_path = own.empty() || at + 1 >= own.size() || !(own[at] == now[id]) ||
                          session.robots[id].last_progress == session.step;
    wanted[id] = stay[id];
    session.left_waiting[id] = 0;
    if (off_path) {
      if (remaining == 0 || (deadline && Clock::now() >= *deadline)) {
        own.clear();
        session.left_waiting[id] = 1;
        ++session.log.robots_left_waiting;
        continue;
      }
      const WindowJob job = robot_job(map, robot, session.stream, session.tables);
      const SearchBudget budget{BASELINE_EXPANSIONS, &remaining, deadline};
      WindowResult found = window_search(map, job, session.reservations, budget, session.scratch);
      session.log.expansions += found.expansions;
      own = std::move(found.path);
      at = 0;
    }
    wanted[id] = own[at + 1];
  }
  const std::vector<WindowStep> taken = settle_moves(now, wanted, stay, map.height * map.width);
  for (size_t id = 0; id < count; ++id) {
    if (taken[id] == wanted[id]) ++session.own_at[id];
    session.robots[id].cell = taken[id].robot;
    session.robots[id].package = taken[id].package;
  }
}

void mark_pending(LifelongSession& session, uint8_t value) {
  for (const int32_t id : session.queue.robots) {
    const RobotState& robot = session.robots[static_cast<size_t>(id)];
    session.pending[static_cast<size_t>(session.problem->tasks[static_cast<size_t>(robot.task)].front())] = value;
  }
}

size_t most_packages(const LifelongSession& session) {
  const double share = std::clamp(session.package_share, 0.0, 1.0);
  const size_t most = std::max<size_t>(1, static_cast<size_t>(share * static_cast<double>(session.robots.size())));
  // A package that has stood still long is held in a knot and pushes nothing on: it does not take the
  // place of one that could move, or a knot or two would stop the warehouse.
  size_t held = 0;
  for (size_t id = 0; id < session.robots.size(); ++id) held += held_in_knot(session, id);
  return most + std::min(held, most * session.options.held_share);
}

uint64_t mixed(uint64_t a, uint64_t b) {
  SplitMix64 random{a ^ (b * 0xD1B54A32D192ED03ull)};
  return random.next();
}

// Raises the robots whose packages are on the map and that have stood still `raise_after` steps (by the
// one-step planner's memory), each for RAISED_STEPS steps, with a draw of the seed and the step.
void raise_stalled(LifelongSession& session) {
  const int64_t now = session.step;
  for (size_t id = 0; id < session.robots.size(); ++id) {
    int64_t& at = session.raised_at[id];
    if (at >= 0 && now - at >= RAISED_STEPS) at = -1;
    if (at >= 0 || session.robots[id].package == NOWHERE ||
        static_cast<int64_t>(session.memory[id].stalled) < session.options.raise_after)
      continue;
    at = now;
    session.raised_draw[id] = mixed(session.tiebreak[id], static_cast<uint64_t>(now) * 7919u);
  }
}

void move_by_rule(LifelongSession& session, Clock::time_point deadline_from) {
  if (session.tables.walk.size() + session.tables.push.size() + session.tables.side.size() >
      3 * session.robots.size() + 256)
    drop_unused_tables(session);
  evict_tables(session.tables, session.options.table_bytes);
  PibtLimits limits;
  limits.expansions = session.options.step_expansions;
  session.tables.builds_left = session.options.tables_per_step;
  session.tables.work_left = session.options.table_cells_per_step;
  session.tables.build_until.reset();
  if (session.options.step_seconds) {
    // A robot's turn past the deadline still ends, and the moves are settled after the last: a share of the
    // step is kept for them. New tables may take half the step; the robots that find theirs missing rank by
    // an estimate, and the tables come in over the next steps, so that a first step on a big map stays
    // within its budget.
    const auto share = [&](double part) {
      return deadline_from + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(part * *session.options.step_seconds));
    };
    limits.deadline = share(STEP_SHARE);
    session.tables.build_until = share(TABLE_SHARE);
  }
  grow_open_builds(session.tables);
  if (!session.raised_at.empty()) raise_stalled(session);
  std::vector<uint64_t> draws(session.robots.size());
  for (size_t id = 0; id < draws.size(); ++id)
    draws[id] = mixed(session.tiebreak[id], static_cast<uint64_t>(session.step));
  mark_pending(session, 1);
  const RankContext context{&session.problem->map, &session.stream,     &session.tables,
                            &session.pending,      &session.pibt.holder, &session.robots,
                            session.locks ? &*session.locks : nullptr};
  const PibtStep step =
      pibt_step(context, session.robots, planning_order(session), draws, limits, session.memory, session.pibt);
  mark_pending(session, 0);
  session.log.expansions += step.expansions;
  session.log.robots_left_waiting += step.left_waiting;
  session.log.settled_back += step.settled_back;
  if (session.locks) {
    std::vector<int32_t> before(session.robots.size()), after(session.robots.size());
    for (size_t id = 0; id < session.robots.size(); ++id) {
      before[id] = session.robots[id].package;
      after[id] = step.next[id].package;
    }
    note_pushes(*session.locks, session.problem->map, before, after);
  }
  for (size_t id = 0; id < session.robots.size(); ++id) {
    if (step.next[id].package != session.robots[id].package) session.package_moved[id] = session.step + 1;
    session.robots[id].cell = step.next[id].robot;
    session.robots[id].package = step.next[id].package;
  }
}

void move_by_plan(LifelongSession& session) {
  const size_t t = static_cast<size_t>(session.step + 1 - session.plan_step);
  for (size_t id = 0; id < session.robots.size(); ++id) {
    const WindowStep& next = session.plan.paths[id][t];
    session.robots[id].cell = next.robot;
    session.robots[id].package = next.package;
  }
}

}  // namespace

LifelongSession start_session(const CompetitionProblem& problem, const LifelongOptions& options) {
  LifelongSession session;
  session.problem = &problem;
  session.options = options;
  session.options.replan_every = std::clamp(options.replan_every, 1, std::max(options.window, 1));
  const Clock::time_point start = Clock::now();
  session.tables.map = &problem.map;
  const bool pibt = options.planner == LifelongPlanner::Pibt;
  const bool lanes_wanted = options.one_way_lanes && pibt;
  const bool turns_wanted = options.lane_turn_cost > 0 && pibt;
  session.package_share = options.package_share.value_or(SHARE);
  if (lanes_wanted || turns_wanted || !options.package_share) {
    LaneRule lanes = one_way_lanes(problem.map);
    const bool lane_map = !lanes.empty();
    if (lane_map && !options.package_share) session.package_share = LANE_MAP_SHARE;
    if (lane_map && turns_wanted)
      session.tables.turn_cost = tight_turns(problem.map, static_cast<uint8_t>(std::min<uint32_t>(options.lane_turn_cost, 255)));
    if (lanes_wanted) session.tables.lanes = std::move(lanes);
  }
  session.stream = start_stream(problem.tasks);
  // The one-step planner ranks by its own tables and never reads a task's counted pushes.
  session.stream.push_counts = !pibt;
  const int32_t cells = problem.map.height * problem.map.width;
  session.occupied.assign(static_cast<size_t>(cells), 0);
  session.robots.resize(problem.starts.size());
  for (size_t id = 0; id < problem.starts.size(); ++id) session.robots[id].cell = problem.starts[id];
  session.left_waiting.assign(problem.starts.size(), 0);
  SplitMix64 random{options.seed};
  for (size_t id = 0; id < problem.starts.size(); ++id) session.tiebreak.push_back(random.next());
  session.memory.resize(problem.starts.size());
  session.package_moved.assign(problem.starts.size(), 0);
  session.pending.assign(static_cast<size_t>(cells), 0);
  if (pibt && options.raise_after > 0) {
    session.raised_at.assign(problem.starts.size(), -1);
    session.raised_draw.assign(problem.starts.size(), 0);
  }
  if (pibt && options.aisle_ways != AisleWays::Free)
    session.locks = aisle_locks(problem.map, problem.starts.size(), options.aisle_ways == AisleWays::All);
  const bool baseline = options.planner == LifelongPlanner::Baseline;
  if (options.planner != LifelongPlanner::Pibt)
    session.reservations = empty_window_reservations(baseline ? BASELINE_HORIZON : session.options.window, cells);
  session.own.resize(problem.starts.size());
  session.own_at.assign(problem.starts.size(), 0);
  session.log.width = problem.map.width;
  session.log.height = problem.map.height;
  session.log.robots = problem.starts.size();
  reveal_more(session, 0);
  session.log.preprocessing_seconds = seconds_since(start);
  return session;
}

void advance(LifelongSession& session) {
  const Clock::time_point start = Clock::now();
  const int64_t step = session.step;
  if (step > 0) {
    free_delivered(session);
    note_progress(session, step);
    reveal_more(session, step);
  }
  const LifelongPlanner planner = session.options.planner;
  const bool replan = planner != LifelongPlanner::Window || session.plan_step < 0 ||
                      step - session.plan_step >= session.options.replan_every;
  if (replan) {
    assign_free_robots(session.problem->map, session.robots, session.stream, session.queue,
                       session.options.robots_per_cell, step, session.log.events);
    mark_occupied(session, 1);
    mark_kept_clear(session, 1);
    let_packages_appear(session.problem->map, session.robots, session.stream, session.queue,
                        session.options.appear_on_arrival,
                        most_packages(session), session.occupied, step, session.log.events);
    mark_kept_clear(session, 0);
    mark_occupied(session, 0);
    note_progress(session, step);
    if (planner == LifelongPlanner::Window) plan_fleet(session, start);
  }
  record_state(session);
  if (planner == LifelongPlanner::Baseline) {
    move_baseline(session, start);
  } else if (planner == LifelongPlanner::Pibt) {
    move_by_rule(session, start);
  } else {
    move_by_plan(session);
  }
  session.log.step_seconds.push_back(seconds_since(start));
  session.step = step + 1;
}

LifelongLog run_lifelong(const CompetitionProblem& problem, const LifelongOptions& options) {
  LifelongSession session = start_session(problem, options);
  while (session.step < options.steps) advance(session);
  return finish_run(session);
}

LifelongLog finish_run(LifelongSession& session) {
  // The last step's state: what its moves brought, its deliveries counted.
  free_delivered(session);
  note_progress(session, session.step);
  // A task finished at the last step makes room for the next, as at every step before.
  reveal_more(session, session.step);
  record_state(session);
  session.log.revealed = session.stream.next;
  session.log.finished = session.stream.finished;
  session.log.skipped = session.stream.skipped;
  return std::move(session.log);
}

const char* planner_name(LifelongPlanner planner) {
  switch (planner) {
    case LifelongPlanner::Pibt: return "pibt";
    case LifelongPlanner::Window: return "window";
    case LifelongPlanner::Baseline: return "baseline";
  }
  return "pibt";
}

TimeFigures time_figures(std::vector<double> seconds) {
  TimeFigures figures;
  if (seconds.empty()) return figures;
  std::sort(seconds.begin(), seconds.end());
  const auto at = [&](double share) {
    const size_t index = std::min(seconds.size() - 1, static_cast<size_t>(share * static_cast<double>(seconds.size())));
    return seconds[index];
  };
  figures.median = at(0.5);
  figures.p99 = at(0.99);
  figures.max = seconds.back();
  return figures;
}
