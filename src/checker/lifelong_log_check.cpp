/*
 * Replays a lifelong log against its problem and stops at the first broken rule. At each step it
 * frees robots that finished the step before, looks ahead for appearing packages, checks the
 * motion of each robot and package, then shared cells and swaps, and only then applies the step's
 * events in log order. Task phases and robot states carry over from step to step, and `completes`
 * links the positions to the events: what the positions finish, an event of the same step must
 * report.
 */
#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "checker/lifelong_log.h"

namespace {

// Cells are numbered row by row: on a map 10 wide, cell 23 is row 2, column 3. The map is held by
// reference and must outlive the grid.
struct Grid {
  const CompetitionMap& map;

  bool free(int64_t cell) const {
    // The range is tested before the index, so -1 and numbers past the map simply count as not
    // free.
    return cell >= 0 && cell < int64_t{map.height} * map.width && map.free[static_cast<size_t>(cell)] != 0;
  }
  // The cell one step from `cell` by (dr, dc), or -1 off the map or on an obstacle.
  int64_t shifted(int64_t cell, int64_t dr, int64_t dc) const {
    // Row and column are moved apart so that a step cannot wrap round an edge: on a map 10 wide,
    // cell 19 moved right gives column 10 and is refused, not turned into cell 20.
    const int64_t row = cell / map.width + dr;
    const int64_t column = cell % map.width + dc;
    if (row < 0 || row >= map.height || column < 0 || column >= map.width) return -1;
    const int64_t next = row * map.width + column;
    return free(next) ? next : -1;
  }
  std::string text(int64_t cell) const {
    std::string text = "(";
    text += std::to_string(cell / map.width);
    text += ", ";
    text += std::to_string(cell % map.width);
    text += ")";
    return text;
  }
};

// Whether pushes can bring a package from `from` to `to` when the robot
// could always stand behind it: forwards over package cells, a push to
// p + d needing p - d free.
bool pushable(const Grid& grid, int32_t from, int32_t to) {
  std::vector<uint8_t> seen(grid.map.free.size(), 0);
  std::vector<int64_t> queue{from};
  seen[static_cast<size_t>(from)] = 1;
  constexpr int64_t moves[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  // A breadth-first search; the vector is its own queue, growing at the end while `head` runs
  // along it.
  for (size_t head = 0; head < queue.size(); ++head) {
    const int64_t p = queue[head];
    if (p == to) return true;
    for (const auto& m : moves) {
      const int64_t ahead = grid.shifted(p, m[0], m[1]);
      // The cell behind the package must be free as well: a package in row 0 cannot be pushed
      // down, because the robot would have to stand in row -1.
      if (ahead < 0 || seen[static_cast<size_t>(ahead)] || grid.shifted(p, -m[0], -m[1]) < 0) continue;
      seen[static_cast<size_t>(ahead)] = 1;
      queue.push_back(ahead);
    }
  }
  return false;
}

bool doable(const Grid& grid, const std::vector<int32_t>& errands) {
  // This has to come first, because pushable uses the errand cells as indexes without checking
  // them.
  for (const int32_t cell : errands)
    if (!grid.free(cell)) return false;
  // Each leg is searched on its own; the side the robot stands on after one leg is not carried
  // into the next. Writing i + 1 < size also keeps an empty list from wrapping.
  for (size_t i = 0; i + 1 < errands.size(); ++i)
    if (!pushable(grid, errands[i], errands[i + 1])) return false;
  return true;
}

// A task goes from Hidden to Open when revealed, then to Given when assigned and Done when
// delivered or visited, or straight from Open to Done when skipped.
enum class Phase { Hidden, Open, Given, Done };

// After finishing, a robot keeps its task until the next step begins, so it cannot be assigned
// another in the step it finishes.
struct Robot {
  int32_t task = -1;
  // Errands reached so far. It is 0 until the package has appeared, since appearing on the first
  // cell already counts as reaching it.
  size_t stage = 0;
  int64_t done_at = -1;  // the step its task was finished at
};

std::string robot_text(size_t robot) { return "robot " + std::to_string(robot); }
std::string task_text(int32_t task) { return "task " + std::to_string(task); }

}  // namespace

std::variant<LogSummary, std::string> check_lifelong_log(const CompetitionProblem& problem,
                                                         const LifelongLogDocument& log) {
  const Grid grid{problem.map};
  const size_t robots = problem.starts.size();
  if (log.height != problem.map.height || log.width != problem.map.width)
    return std::string("the log's map is not the problem's");
  if (log.robots != robots) return "the log has " + std::to_string(log.robots) + " robots, the problem " +
                                   std::to_string(robots);
  // Later code reads entries 2 * i and 2 * i + 1 of each step without checking, and relies on this
  // test.
  for (size_t s = 0; s < log.steps.size(); ++s)
    if (log.steps[s].size() != 2 * robots) return "step " + std::to_string(s) + " does not hold every robot twice";
  // Sorted events let each step take its own as one unbroken run, from next_event up to end_event.
  for (size_t e = 1; e < log.events.size(); ++e)
    if (log.events[e].step < log.events[e - 1].step) return std::string("the events are not in step order");

  const auto& tasks = problem.tasks;
  std::vector<Phase> phase(tasks.size(), Phase::Hidden);
  std::vector<Robot> state(robots);
  // Both the count of revealed tasks and the number of the one that must be revealed next.
  size_t revealed = 0;
  uint64_t finished = 0;
  uint64_t skipped = 0;
  size_t next_event = 0;
  std::unordered_map<int64_t, size_t> held;
  std::unordered_map<uint64_t, size_t> moves;
  const auto event_error = [&](const LogEvent& event, const std::string& why) {
    std::string text = "step ";
    text += std::to_string(event.step);
    text += ": the event ";
    text += event.kind;
    text += " of ";
    text += task_text(event.task);
    if (event.robot >= 0) {
      text += " and ";
      text += robot_text(static_cast<size_t>(event.robot));
    }
    text += " ";
    text += why;
    return text;
  };

  for (size_t s = 0; s < log.steps.size(); ++s) {
    const std::vector<int32_t>& now = log.steps[s];
    const std::string at = " at step " + std::to_string(s);
    size_t end_event = next_event;
    while (end_event < log.events.size() && log.events[end_event].step == static_cast<int64_t>(s)) ++end_event;
    // Every earlier step has used up its own events, so one that still lies behind can only have a
    // negative step.
    if (next_event < log.events.size() && log.events[next_event].step < static_cast<int64_t>(s))
      return std::string("an event lies before step 0");
    // A robot whose task was finished the step before is free from this step on.
    std::vector<uint8_t> freed(robots, 0);
    for (size_t i = 0; i < robots; ++i)
      if (state[i].done_at >= 0 && state[i].done_at + 1 == static_cast<int64_t>(s)) {
        // The reset forgets the task, so `freed` remembers for this step that the old package may
        // vanish or give way to a new one.
        state[i] = Robot{};
        freed[i] = 1;
      }
    // Packages appear after their tasks are given, possibly at the same step.
    std::vector<uint8_t> appears(robots, 0);
    // Assignments take effect only in the second pass over the events, so those of this step are
    // noted here for a package that appears at once. The event must come after its assignment in
    // the log.
    std::unordered_map<int32_t, int32_t> given_now;
    for (size_t e = next_event; e < end_event; ++e) {
      const LogEvent& event = log.events[e];
      if (event.kind == "assigned") given_now[event.robot] = event.task;
      if (event.kind != "appeared") continue;
      // The second pass uses an appearance's robot as an index without testing it again, so the
      // range must be settled here.
      if (event.robot < 0 || static_cast<size_t>(event.robot) >= robots) return event_error(event, "names no robot");
      if (event.task < 0 || static_cast<size_t>(event.task) >= tasks.size()) return event_error(event, "names no task");
      const Robot& robot = state[static_cast<size_t>(event.robot)];
      const auto given = given_now.find(event.robot);
      const bool its_task = robot.task == event.task || (given != given_now.end() && given->second == event.task);
      // A stage above 0 means the package has already appeared. A task of a single errand is a
      // visit by the robot itself and has no package.
      if (!its_task || robot.stage != 0 || tasks[static_cast<size_t>(event.task)].size() < 2)
        return event_error(event, "is for a package its robot was not given or has already");
      if (now[2 * static_cast<size_t>(event.robot) + 1] != tasks[static_cast<size_t>(event.task)][0])
        return event_error(event, "puts the package elsewhere than the task's first cell");
      appears[static_cast<size_t>(event.robot)] = 1;
    }
    for (size_t i = 0; i < robots; ++i) {
      const int64_t r1 = now[2 * i];
      const int64_t p1 = now[2 * i + 1];
      if (!grid.free(r1)) return robot_text(i) + " stands on " + std::to_string(r1) + ", not a free cell," + at;
      if (p1 != -1 && !grid.free(p1))
        return "the package of " + robot_text(i) + " stands on " + std::to_string(p1) + ", not a free cell," + at;
      if (s == 0) {
        if (r1 != problem.starts[i]) return robot_text(i) + " does not start on its start cell";
        if (p1 != -1 && !appears[i]) return robot_text(i) + " has a package at step 0 that did not appear";
        continue;
      }
      const std::vector<int32_t>& before = log.steps[s - 1];
      const int64_t r0 = before[2 * i];
      const int64_t p0 = before[2 * i + 1];
      // The previous cells passed the free-cell test one round earlier, so they can be split into
      // row and column. On a map 10 wide, going from 19 to 20 gives dr 1 and dc -9, a jump
      // although the numbers are neighbours.
      const int64_t dr = r1 / grid.map.width - r0 / grid.map.width;
      const int64_t dc = r1 % grid.map.width - r0 % grid.map.width;
      if (std::abs(dr) + std::abs(dc) > 1)
        return robot_text(i) + " jumps from " + grid.text(r0) + " to " + grid.text(r1) + at;
      // The cases are tried in order: a package appears, there was none, it is gone, it is pushed,
      // it must lie still. Appearing comes first because a freed robot may get a new package while
      // the delivered one still shows in the step before.
      if (appears[i]) {
        if (p0 != -1 && !freed[i]) return robot_text(i) + " gets a package" + at + " while it has one";
      } else if (p0 == -1) {
        if (p1 != -1) return "a package of " + robot_text(i) + " is on the map" + at + " without having appeared";
      } else if (p1 == -1) {
        if (!freed[i])
          return "the package of " + robot_text(i) + " leaves the map" + at + " without being delivered";
      } else if (r1 == p0 && r1 != r0) {
        // The package must move by the robot's own offset: on a map 10 wide, a robot going from 12
        // to 13 sends a package on 13 to 14. If that cell is blocked, shifted gives -1, which p1
        // cannot be here, so the push is refused.
        if (p1 != grid.shifted(p0, dr, dc))
          return robot_text(i) + " pushes its package from " + grid.text(p0) + " but it goes to " + grid.text(p1) + at;
      } else if (p1 != p0) {
        return "the package of " + robot_text(i) + " moves without being pushed" + at;
      }
    }
    // Packages of tasks delivered the step before must be gone now.
    for (size_t i = 0; i < robots && s > 0; ++i)
      if (state[i].task == -1 && now[2 * i + 1] != -1 && !appears[i])
        return "the package of " + robot_text(i) + " stays on the map after its delivery" + at;

    held.clear();
    for (size_t i = 0; i < robots; ++i)
      for (const int64_t cell : {int64_t{now[2 * i]}, int64_t{now[2 * i + 1]}}) {
        if (cell == -1) continue;
        // Unlike a scan for clashes between robots only, this also refuses a robot that stands on
        // its own package.
        const auto [slot, fresh] = held.try_emplace(cell, i);
        if (!fresh)
          return robot_text(slot->second) + " and " + robot_text(i) + " both hold " + grid.text(cell) + at;
      }
    if (s > 0) {
      moves.clear();
      const std::vector<int32_t>& before = log.steps[s - 1];
      const auto key = [](int64_t from, int64_t to) {
        return (static_cast<uint64_t>(from) << 32) | static_cast<uint64_t>(to);
      };
      for (size_t i = 0; i < robots; ++i)
        for (int part = 0; part < 2; ++part) {
          const int64_t from = before[2 * i + static_cast<size_t>(part)];
          const int64_t to = now[2 * i + static_cast<size_t>(part)];
          // With -1 on either side the package appeared or left, which is not a move that can
          // swap.
          if (from == -1 || to == -1 || from == to) continue;
          const auto other = moves.find(key(to, from));
          if (other != moves.end() && other->second != i)
            return robot_text(other->second) + " and " + robot_text(i) + " swap " + grid.text(from) + " and " +
                   grid.text(to) + at;
          moves.emplace(key(from, to), i);
        }
    }

    // Errands reached this step, in order; the last finishes the task.
    std::vector<uint8_t> completes(robots, 0);
    for (size_t i = 0; i < robots; ++i) {
      Robot& robot = state[i];
      if (robot.task == -1 || robot.done_at != -1) continue;
      const std::vector<int32_t>& errands = tasks[static_cast<size_t>(robot.task)];
      if (errands.size() == 1) {
        if (now[2 * i] == errands[0]) completes[i] = 1;
        continue;
      }
      // Only the next errand in line counts; crossing a later one early does nothing. Equal
      // errands in a row are passed together: with errands 4, 7, 7, 9 and stage 1, a package on 7
      // brings the stage to 3.
      const int64_t package = now[2 * i + 1];
      if (package == -1) continue;
      while (robot.stage < errands.size() && package == errands[robot.stage]) ++robot.stage;
      if (robot.stage == errands.size()) completes[i] = 1;
    }
    // Events act in log order, so a task can be revealed, assigned and have its package appear in
    // one step, but only in that order.
    for (size_t e = next_event; e < end_event; ++e) {
      const LogEvent& event = log.events[e];
      if (event.task < 0 || static_cast<size_t>(event.task) >= tasks.size()) return event_error(event, "names no task");
      const std::vector<int32_t>& errands = tasks[static_cast<size_t>(event.task)];
      Phase& task_phase = phase[static_cast<size_t>(event.task)];
      if (event.kind == "revealed") {
        // Comparing with the count enforces the file's order and also refuses to reveal a task
        // twice.
        if (static_cast<size_t>(event.task) != revealed) return event_error(event, "is out of the file's order");
        ++revealed;
        task_phase = Phase::Open;
      } else if (event.kind == "skipped") {
        if (task_phase != Phase::Open) return event_error(event, "is for a task not open");
        if (doable(grid, errands)) return event_error(event, "skips a task whose package pushes can bring home");
        task_phase = Phase::Done;
        ++skipped;
      } else if (event.kind == "assigned") {
        if (event.robot < 0 || static_cast<size_t>(event.robot) >= robots) return event_error(event, "names no robot");
        if (task_phase != Phase::Open) return event_error(event, "is for a task not open");
        if (state[static_cast<size_t>(event.robot)].task != -1) return event_error(event, "is for a robot with a task");
        task_phase = Phase::Given;
        state[static_cast<size_t>(event.robot)].task = event.task;
        state[static_cast<size_t>(event.robot)].stage = 0;
        // A visit can be made at the step it is given.
        if (errands.size() == 1 && now[2 * static_cast<size_t>(event.robot)] == errands[0])
          completes[static_cast<size_t>(event.robot)] = 1;
      } else if (event.kind == "appeared") {
        // A task given in this same step was not yet known when errands were counted above, so the
        // first cell is counted here. If it was counted already, the loop adds nothing.
        Robot& robot = state[static_cast<size_t>(event.robot)];
        while (robot.stage < errands.size() && now[2 * static_cast<size_t>(event.robot) + 1] == errands[robot.stage])
          ++robot.stage;
        if (robot.stage == errands.size()) completes[static_cast<size_t>(event.robot)] = 1;
      } else if (event.kind == "delivered" || event.kind == "visited") {
        if (event.robot < 0 || static_cast<size_t>(event.robot) >= robots) return event_error(event, "names no robot");
        const size_t i = static_cast<size_t>(event.robot);
        // A single-errand task must end with "visited" and any other with "delivered".
        if (state[i].task != event.task || !completes[i] || (event.kind == "visited") != (errands.size() == 1))
          return event_error(event, "does not finish the robot's task there");
        // Clearing the mark shows that the log reported this finish; marks left after the loop are
        // finishes it kept quiet about.
        completes[i] = 0;
        state[i].done_at = static_cast<int64_t>(s);
        task_phase = Phase::Done;
        ++finished;
      } else {
        return event_error(event, "is of no known kind");
      }
    }
    for (size_t i = 0; i < robots; ++i)
      if (completes[i])
        return robot_text(i) + " finishes " + task_text(state[i].task) + at + " but the log does not say so";
    // Each finished or skipped task opens one more within the same step: with 100 tasks, 5 open at
    // once, 3 finished and 1 skipped, 9 must have been revealed. The total caps this near the end.
    const size_t open_wanted = std::min(tasks.size(), problem.revealed_at_once + finished + skipped);
    if (revealed != open_wanted)
      return std::to_string(revealed) + " tasks are revealed by step " + std::to_string(s) + ", not " +
             std::to_string(open_wanted);
    next_event = end_event;
  }
  if (next_event != log.events.size()) return std::string("an event lies after the last step");
  if (log.tasks_finished >= 0 && static_cast<uint64_t>(log.tasks_finished) != finished)
    return "the figures claim " + std::to_string(log.tasks_finished) + " tasks finished, the events " +
           std::to_string(finished);
  if (log.tasks_skipped >= 0 && static_cast<uint64_t>(log.tasks_skipped) != skipped)
    return "the figures claim " + std::to_string(log.tasks_skipped) + " tasks skipped, the events " +
           std::to_string(skipped);
  // Entry 0 holds the start positions, so 11 entries are 10 executed steps. read_lifelong_log
  // refuses a log without steps, which keeps this from wrapping for the documents it returns.
  return LogSummary{log.steps.size() - 1, finished, skipped};
}
