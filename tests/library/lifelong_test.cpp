// The public step function drives a small warehouse step by step: every
// step it returns is checked by the checker's lifelong log check, robots
// take the tasks handed in and deliver them, refusals are named, and the
// same session and expansion budget give the same steps.
#include <gtest/gtest.h>

#include <string>

#include "checker/lifelong_log.h"
#include "pushplan/pushplan.h"

namespace {

using pushplan::Cell;

// Five rows of eight cells, with walls at (2, 3) and (2, 4). The refusal tests name (2, 3) as a
// blocked cell and (9, 9) as one off the grid, so a change of shape must keep both true.
const std::vector<std::string> ROOM = {
    "........",
    "........",
    "...##...",
    "........",
    "........",
};

pushplan::BlockedBitmap room() {
  pushplan::BlockedBitmap grid{static_cast<int32_t>(ROOM.size()), static_cast<int32_t>(ROOM[0].size()), {}};
  for (const std::string& row : ROOM)
    for (const char c : row) grid.blocked.push_back(c == '#');
  return grid;
}

// What one run leaves behind. The verdict is "valid", the checker's complaint, or the error that
// refused the start; it stays empty when a step is refused midway, which a test expecting "valid"
// then reports.
struct Driven {
  std::vector<pushplan::LifelongStep> steps;
  std::string verdict;
  uint64_t finished = 0;
};

// Hands every task in at the first call, then steps; the answers become a log the checker reads.
Driven drive(const std::vector<Cell>& starts, const std::vector<std::vector<Cell>>& tasks, int steps) {
  pushplan::LifelongOptions options;
  options.step_expansions = 1000;
  auto started = pushplan::start_lifelong(room(), starts, options);
  Driven driven;
  if (auto* error = std::get_if<pushplan::Error>(&started)) {
    driven.verdict = error->description;
    return driven;
  }
  auto& session = std::get<pushplan::LifelongSession>(started);
  const pushplan::BlockedBitmap grid = room();
  CompetitionProblem problem;
  problem.map = {grid.height, grid.width, {}};
  // The two maps have opposite senses: the bitmap marks blocked cells with 1, the checker's map
  // marks free ones with 1.
  for (const uint8_t blocked : grid.blocked) problem.map.free.push_back(blocked ? 0 : 1);
  // Cells are numbered row by row, as the checker's problem and log hold them: in this room (4, 7)
  // is 4 * 8 + 7 = 39.
  const auto index = [&](Cell cell) { return cell.row * grid.width + cell.column; };
  for (const Cell start : starts) problem.starts.push_back(index(start));
  for (const auto& task : tasks) {
    problem.tasks.emplace_back();
    for (const Cell cell : task) problem.tasks.back().push_back(index(cell));
  }
  // Must agree with the "revealed" events at step 0 below and with the first call, which hands in
  // the whole list.
  problem.revealed_at_once = tasks.size();
  LifelongLogDocument log{grid.height, grid.width, starts.size(), {}, {}, -1, -1};
  // Row 0 is the state before any step. A row holds two entries for each robot, its cell at 2r and
  // its package's cell at 2r + 1, with -1 for no package.
  log.steps.emplace_back();
  for (const Cell start : starts) {
    log.steps.back().push_back(index(start));
    log.steps.back().push_back(-1);
  }
  for (size_t t = 0; t < tasks.size(); ++t) log.events.push_back({0, "revealed", static_cast<int32_t>(t), -1});
  for (int s = 0; s < steps; ++s) {
    // Later calls hand in an empty list, as the same tasks given again would be new ones to the
    // session while the checker's problem holds them once.
    auto made = pushplan::lifelong_step(session, s == 0 ? tasks : std::vector<std::vector<Cell>>{});
    EXPECT_TRUE(std::holds_alternative<pushplan::LifelongStep>(made));
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded above and the run ends here, before std::get could throw.
    if (!std::holds_alternative<pushplan::LifelongStep>(made)) return driven;
    const pushplan::LifelongStep& step = std::get<pushplan::LifelongStep>(made);
    EXPECT_EQ(step.step, s + 1);
    // A package appears on its first cell at the step of its event, the step the call before answered.
    for (const pushplan::LifelongEvent& event : step.events) {
      // This loop must come before the new row is added: at this point the log holds rows 0 to s,
      // and the event's own step picks the row to amend. For robot 1 appearing at step 0, entry 3
      // of row 0 changes from -1 to the first cell of its task.
      log.events.push_back({event.step, event.kind, static_cast<int32_t>(event.task), static_cast<int32_t>(event.robot)});
      if (event.kind == "appeared")
        log.steps[static_cast<size_t>(event.step)][2 * static_cast<size_t>(event.robot) + 1] =
            problem.tasks[static_cast<size_t>(event.task)][0];
    }
    // The answer to call s becomes row s + 1, in the same order of robot and package as row 0.
    log.steps.emplace_back();
    for (const pushplan::RobotCells& robot : step.robots) {
      log.steps.back().push_back(index(robot.robot));
      log.steps.back().push_back(robot.package ? index(*robot.package) : -1);
    }
    // Overwritten at each step, so the count of the last step made is what remains.
    driven.finished = step.finished;
    driven.steps.push_back(step);
  }
  // The check gives a string when it finds the log wrong, and that text becomes the verdict, so a
  // failing test shows the reason.
  auto checked = check_lifelong_log(problem, log);
  driven.verdict = std::holds_alternative<std::string>(checked) ? std::get<std::string>(checked) : "valid";
  return driven;
}

TEST(LifelongStepFunction, RobotsDeliverTheTasksHandedInByCheckedSteps) {
  const std::vector<Cell> starts = {{0, 0}, {4, 7}, {4, 0}};
  // The first cell of a task is where its package appears. The fourth task has a single cell, so
  // lists of different lengths pass through the session and the checker together.
  const std::vector<std::vector<Cell>> tasks = {
      {{1, 1}, {1, 5}}, {{3, 6}, {0, 6}}, {{3, 1}, {3, 5}}, {{0, 3}}, {{4, 2}, {4, 5}}};
  const Driven driven = drive(starts, tasks, 80);
  EXPECT_EQ(driven.verdict, "valid");
  // Four of the five tasks are enough within the 80 steps; the test does not demand the last one.
  EXPECT_GE(driven.finished, 4u);
}

TEST(LifelongStepFunction, TheSameSessionGivesTheSameSteps) {
  const std::vector<Cell> starts = {{0, 0}, {4, 7}};
  const std::vector<std::vector<Cell>> tasks = {{{1, 1}, {1, 5}}, {{3, 6}, {0, 6}}, {{4, 2}, {4, 5}}};
  const Driven first = drive(starts, tasks, 40);
  const Driven second = drive(starts, tasks, 40);
  // Fatal, because the loop below indexes both runs by the length of the first.
  ASSERT_EQ(first.steps.size(), second.steps.size());
  for (size_t s = 0; s < first.steps.size(); ++s)
    for (size_t r = 0; r < starts.size(); ++r) {
      EXPECT_EQ(first.steps[s].robots[r].robot, second.steps[s].robots[r].robot);
      EXPECT_EQ(first.steps[s].robots[r].package, second.steps[s].robots[r].package);
    }
}

// A caller's own simulator hands the cells in: the answered ones give the same steps, a state the
// session cannot take is an Error that changes nothing.
TEST(LifelongStepFunction, PlansFromTheStateHandedIn) {
  const std::vector<Cell> starts = {{0, 0}, {4, 7}};
  const std::vector<std::vector<Cell>> tasks = {{{1, 1}, {1, 5}}, {{3, 6}, {0, 6}}, {{4, 2}, {4, 5}}};
  const Driven plain = drive(starts, tasks, 40);
  pushplan::LifelongOptions options;
  // Must stay equal to the budget in drive, since the steps made here are compared with the ones
  // it returned.
  options.step_expansions = 1000;
  auto started = pushplan::start_lifelong(room(), starts, options);
  auto& session = std::get<pushplan::LifelongSession>(started);
  // Before the first step no robot has a package; from then on this holds the cells of the latest
  // answer, which the next call takes as its state.
  std::vector<pushplan::RobotBodies> current = {{starts[0], std::nullopt}, {starts[1], std::nullopt}};
  for (size_t s = 0; s < plain.steps.size(); ++s) {
    auto made = pushplan::lifelong_step(session, s == 0 ? tasks : std::vector<std::vector<Cell>>{}, current);
    ASSERT_TRUE(std::holds_alternative<pushplan::LifelongStep>(made));
    const pushplan::LifelongStep& step = std::get<pushplan::LifelongStep>(made);
    current.clear();
    for (size_t r = 0; r < starts.size(); ++r) {
      EXPECT_EQ(step.robots[r].robot, plain.steps[s].robots[r].robot);
      EXPECT_EQ(step.robots[r].package, plain.steps[s].robots[r].package);
      current.push_back({step.robots[r].robot, step.robots[r].package});
    }
  }
  // Built from the last answered state, with one thing wrong in each: a robot missing, a wall, a
  // shared cell, a cell off the grid. The wall and the cell off the grid get the same message, and
  // a shared cell is blamed on the later robot.
  const std::vector<std::pair<std::vector<pushplan::RobotBodies>, std::string>> refused = {
      {{current[0]}, "the state holds 1 robots, the session 2"},
      {{current[0], {{2, 3}, std::nullopt}}, "robot 1 is not on a free cell of the grid"},
      {{current[0], {current[0].robot, std::nullopt}}, "robot 1 shares its cell with another body"},
      {{current[0], {{9, 9}, std::nullopt}}, "robot 1 is not on a free cell of the grid"},
  };
  for (const auto& [state, why] : refused) {
    SCOPED_TRACE(why);
    auto made = pushplan::lifelong_step(session, {}, state);
    ASSERT_TRUE(std::holds_alternative<pushplan::Error>(made));
    EXPECT_EQ(std::get<pushplan::Error>(made).description, why);
  }
  // The last answered state is still accepted after the four refusals, which it might not be had
  // one of them moved the session on.
  auto after = pushplan::lifelong_step(session, {}, current);
  EXPECT_TRUE(std::holds_alternative<pushplan::LifelongStep>(after));
}

TEST(LifelongStepFunction, RefusesWhatCannotBePlanned) {
  struct Case {
    const char* name;
    std::vector<Cell> starts;
    std::string options_planner;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a blocked start", {{2, 3}}, "pibt", "the start (2, 3) is not a free cell of the grid"},
      {"a shared start", {{0, 0}, {0, 0}}, "pibt", "two robots start on (0, 0)"},
      {"an unknown planner", {{0, 0}}, "fast", "the planner is pibt, window or baseline, not fast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pushplan::LifelongOptions options;
    options.planner = c.options_planner;
    auto started = pushplan::start_lifelong(room(), c.starts, options);
    ASSERT_TRUE(std::holds_alternative<pushplan::Error>(started));
    EXPECT_EQ(std::get<pushplan::Error>(started).description, c.error);
  }
  // Each setter changes one field of otherwise default options, so the refusal can only come from
  // that field. The lambdas capture nothing, which lets them convert to plain function pointers.
  struct Setting {
    const char* name;
    void (*set)(pushplan::LifelongOptions&);
    std::string error;
  };
  // The numbers lie just outside their ranges: -1 and 65 around 0 to 64, and -1 and 2^30 + 1 =
  // 1073741825 around 0 to 1073741824.
  const std::vector<Setting> settings = {
      {"unknown aisle ways", [](pushplan::LifelongOptions& o) { o.aisle_ways = "rows"; },
       "the aisle ways are columns, all or free, not rows"},
      {"a negative appear distance", [](pushplan::LifelongOptions& o) { o.appear_apart = -1; },
       "the appear distance is 0 to 64 cells"},
      {"a far appear distance", [](pushplan::LifelongOptions& o) { o.appear_apart = 65; },
       "the appear distance is 0 to 64 cells"},
      {"a negative raise wait", [](pushplan::LifelongOptions& o) { o.raise_after = -1; },
       "the raise wait is 0 to 1073741824 steps"},
      {"a long raise wait", [](pushplan::LifelongOptions& o) { o.raise_after = (int64_t{1} << 30) + 1; },
       "the raise wait is 0 to 1073741824 steps"},
  };
  for (const Setting& c : settings) {
    SCOPED_TRACE(c.name);
    pushplan::LifelongOptions options;
    c.set(options);
    auto refused_start = pushplan::start_lifelong(room(), {{0, 0}}, options);
    ASSERT_TRUE(std::holds_alternative<pushplan::Error>(refused_start));
    EXPECT_EQ(std::get<pushplan::Error>(refused_start).description, c.error);
  }
  auto started = pushplan::start_lifelong(room(), {{0, 0}}, {});
  auto& session = std::get<pushplan::LifelongSession>(started);
  // One task of two cells: the first lies on the grid, so the refusal shows that later cells are
  // checked too.
  auto refused = pushplan::lifelong_step(session, {{{0, 1}, {9, 9}}});
  ASSERT_TRUE(std::holds_alternative<pushplan::Error>(refused));
  EXPECT_EQ(std::get<pushplan::Error>(refused).description, "the task cell (9, 9) is off the grid");
}

}  // namespace
