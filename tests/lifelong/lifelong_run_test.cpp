#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "checker/lifelong_log.h"
#include "lifelong/lifelong.h"
#include "lifelong/run_log.h"
#include "lifelong/lifelong_problems.h"

using namespace lifelong_test;

namespace {

const std::vector<std::string> ROOM = {
    "........",
    "........",
    "...@@...",
    "........",
    "........",
    "........",
};

LifelongOptions budgeted(int64_t steps, uint64_t expansions = 20000) {
  LifelongOptions options;
  options.steps = steps;
  options.step_seconds.reset();
  options.step_expansions = expansions;
  options.window = 8;
  options.replan_every = 2;
  return options;
}

// The log as pushplan-run writes it, read back and checked by the independent checker.
std::string verdict(const CompetitionProblem& problem, const LifelongLog& log) {
  auto read = read_lifelong_log(log_document(log));
  if (auto* why = std::get_if<std::string>(&read)) return "unreadable: " + *why;
  auto checked = check_lifelong_log(problem, std::get<LifelongLogDocument>(read));
  if (auto* why = std::get_if<std::string>(&checked)) return *why;
  return "valid";
}

size_t count_events(const LifelongLog& log, EventKind kind, int32_t robot = -2) {
  return static_cast<size_t>(std::count_if(log.events.begin(), log.events.end(), [&](const Event& event) {
    return event.kind == kind && (robot == -2 || event.robot == robot);
  }));
}

struct RunCase {
  const char* name;
  SmallProblem problem;
  LifelongPlanner planner;
  uint64_t least_finished;
};

TEST(LifelongRun, SmallStreamsGiveValidLogsThatDeliver) {
  const std::vector<RunCase> cases = {
      {"one robot, a stream of pushes", {ROOM, {{0, 0}}, {{{1, 1}, {1, 5}}, {{4, 2}, {4, 6}}, {{3, 6}, {0, 6}, {0, 2}}}},
       LifelongPlanner::Pibt, 3},
      {"three robots in a room",
       {ROOM,
        {{0, 0}, {5, 7}, {5, 0}},
        {{{1, 1}, {1, 5}}, {{4, 2}, {4, 6}}, {{3, 6}, {0, 6}}, {{4, 4}, {1, 4}}, {{1, 6}, {4, 6}}, {{3, 1}, {3, 5}}},
        1.5},
       LifelongPlanner::Pibt, 4},
      {"visits and pushes", {ROOM, {{0, 0}, {5, 7}}, {{{5, 5}}, {{1, 2}, {1, 6}}, {{0, 7}}, {{4, 1}, {4, 5}}}},
       LifelongPlanner::Pibt, 4},
      {"the baseline", {ROOM, {{0, 0}, {5, 7}}, {{{1, 1}, {1, 5}}, {{4, 2}, {4, 6}}, {{3, 6}, {0, 6}}}},
       LifelongPlanner::Baseline, 1},
  };
  // Both planners of the fleet run every stream of the one-step rule; the baseline runs its own.
  for (const RunCase& c : cases)
    for (const LifelongPlanner planner : {c.planner, LifelongPlanner::Window}) {
      if (c.planner == LifelongPlanner::Baseline && planner == LifelongPlanner::Window) continue;
      SCOPED_TRACE(std::string(c.name) + ", " + planner_name(planner));
      const CompetitionProblem problem = load(c.problem, "run");
      LifelongOptions options = budgeted(120);
      options.planner = planner;
      const LifelongLog log = run_lifelong(problem, options);
      EXPECT_EQ(verdict(problem, log), "valid");
      EXPECT_GE(log.finished, c.least_finished);
      EXPECT_EQ(log.states.size(), static_cast<size_t>(121) * 2 * problem.starts.size());
    }
}

TEST(LifelongRun, ARobotThatDeliversTakesTheNextTask) {
  const CompetitionProblem problem =
      load({ROOM, {{0, 0}}, {{{1, 1}, {1, 4}}, {{4, 1}, {4, 4}}, {{3, 6}, {0, 6}}}}, "next");
  const LifelongLog log = run_lifelong(problem, budgeted(100));
  ASSERT_EQ(verdict(problem, log), "valid");
  EXPECT_EQ(count_events(log, EventKind::Delivered, 0), 3u);
  EXPECT_EQ(count_events(log, EventKind::Assigned, 0), 3u);
  // Each task is given only after the one before was delivered.
  int64_t delivered_at = -1;
  for (const Event& event : log.events) {
    if (event.kind == EventKind::Assigned) {
      EXPECT_GT(event.step, delivered_at);
    }
    if (event.kind == EventKind::Delivered) delivered_at = event.step;
  }
}

// A run may end at the very step a package reaches its last cell: that
// delivery makes room for the next task then too.
TEST(LifelongRun, ARunEndedAtAnyStepGivesAValidLog) {
  const CompetitionProblem problem =
      load({ROOM, {{0, 0}}, {{{1, 1}, {1, 4}}, {{4, 1}, {4, 4}}, {{3, 6}, {0, 6}}, {{1, 6}, {4, 6}}}}, "ends");
  uint64_t finished = 0;
  for (int64_t steps = 1; steps <= 80; ++steps) {
    const LifelongLog log = run_lifelong(problem, budgeted(steps));
    EXPECT_EQ(verdict(problem, log), "valid") << steps << " steps";
    finished = log.finished;
  }
  EXPECT_GE(finished, 3u);
}

TEST(LifelongRun, APackageWaitsUntilItsCellIsFree) {
  // Task 0's package appears where robot 1 starts; robot 1 first leaves for its own task.
  const CompetitionProblem problem =
      load({ROOM, {{3, 0}, {3, 4}}, {{{3, 4}, {3, 7}}, {{0, 4}, {0, 7}}}, 1.0}, "wait");
  const LifelongLog log = run_lifelong(problem, budgeted(60));
  ASSERT_EQ(verdict(problem, log), "valid");
  const auto appeared = std::find_if(log.events.begin(), log.events.end(), [](const Event& event) {
    return event.kind == EventKind::Appeared && event.task == 0;
  });
  ASSERT_NE(appeared, log.events.end());
  EXPECT_GT(appeared->step, 0);
  EXPECT_EQ(log.states[1], NOWHERE);  // robot 0 has no package on the map at step 0
  EXPECT_GE(log.finished, 1u);
}

// A package appears only where no package on the map stands within the
// distance kept apart, and on no cell another package is pushed to next;
// the log is replayed here to know where each package goes.
TEST(LifelongRun, PackagesAppearApartFromThoseOnTheMap) {
  SmallProblem clustered{ROOM, {{5, 0}, {5, 2}, {5, 4}, {5, 6}, {0, 1}, {0, 5}}, {}, 1.0};
  for (int round = 0; round < 6; ++round)
    for (const RowColumn& first : {RowColumn{1, 1}, {1, 2}, {4, 1}, {4, 2}, {1, 5}, {4, 6}})
      clustered.tasks.push_back({first, {first.first == 1 ? 4 : 1, 7 - first.second}});
  const CompetitionProblem problem = load(clustered, "apart");
  for (const int32_t apart : {1, 2, 3}) {
    SCOPED_TRACE(apart);
    LifelongOptions options = budgeted(200, 100000);
    options.appear_apart = apart;
    options.held_steps = 0;  // every package keeps its cells clear
    options.package_share = 1.0;
    const LifelongLog log = run_lifelong(problem, options);
    ASSERT_EQ(verdict(problem, log), "valid");
    const size_t robots = problem.starts.size();
    std::vector<int32_t> task(robots, NO_TASK);
    std::vector<size_t> stage(robots, 0);
    size_t next_event = 0;
    size_t appeared = 0;
    const auto package_at = [&](size_t step, size_t robot) { return log.states[(step * robots + robot) * 2 + 1]; };
    for (size_t step = 0; step * robots * 2 < log.states.size(); ++step) {
      for (; next_event < log.events.size() && log.events[next_event].step == static_cast<int64_t>(step); ++next_event) {
        const Event& event = log.events[next_event];
        if (event.kind == EventKind::Assigned) {
          task[static_cast<size_t>(event.robot)] = event.task;
          stage[static_cast<size_t>(event.robot)] = 0;
        }
        if (event.kind != EventKind::Appeared || step == 0) continue;
        ++appeared;
        const int32_t cell = package_at(step, static_cast<size_t>(event.robot));
        for (size_t other = 0; other < robots; ++other) {
          const int32_t there = package_at(step, other);
          if (other == static_cast<size_t>(event.robot) || there == NOWHERE || package_at(step - 1, other) == NOWHERE)
            continue;
          const std::vector<int32_t>& errands = problem.tasks[static_cast<size_t>(task[other])];
          if (stage[other] >= errands.size()) continue;  // delivered: it leaves at the next step
          EXPECT_GT(manhattan(problem.map, cell, there), apart) << "step " << step;
          EXPECT_NE(cell, errands[stage[other]]) << "step " << step;
        }
      }
      // The errands each package reached by this step, as the next step's events see them.
      for (size_t robot = 0; robot < robots; ++robot) {
        if (task[robot] == NO_TASK) continue;
        const std::vector<int32_t>& errands = problem.tasks[static_cast<size_t>(task[robot])];
        const int32_t there = package_at(step, robot);
        while (there != NOWHERE && stage[robot] < errands.size() && there == errands[stage[robot]]) ++stage[robot];
      }
    }
    EXPECT_GE(appeared, 4u);
    EXPECT_GE(log.finished, 2u);
  }
}

TEST(LifelongRun, ATaskNoPushesCanDoIsSkipped) {
  // The corner (0, 0) can take a package, but nothing pushes one out of it towards (5, 7).
  const CompetitionProblem problem = load({ROOM, {{2, 0}}, {{{0, 0}, {5, 7}}, {{1, 1}, {1, 5}}}}, "skip");
  const LifelongLog log = run_lifelong(problem, budgeted(40));
  EXPECT_EQ(verdict(problem, log), "valid");
  EXPECT_EQ(log.skipped, 1u);
  EXPECT_EQ(count_events(log, EventKind::Skipped), 1u);
  EXPECT_EQ(log.finished, 1u);
}

TEST(LifelongRun, TheStepBudgetInExpansionsIsHonoured) {
  SmallProblem crowded{ROOM, {}, {}, 1.0};
  for (int c = 0; c < 8; ++c) crowded.starts.push_back({5, c});
  for (int c = 0; c < 8; ++c) crowded.tasks.push_back({{1, c}, {4, 7 - c}});
  const CompetitionProblem problem = load(crowded, "budget");
  for (const LifelongPlanner planner : {LifelongPlanner::Pibt, LifelongPlanner::Window, LifelongPlanner::Baseline})
    for (const uint64_t budget : {uint64_t{1}, uint64_t{7}, uint64_t{50}}) {
      SCOPED_TRACE(std::string(planner_name(planner)) + " " + std::to_string(budget));
      LifelongOptions options = budgeted(30, budget);
      options.planner = planner;
      const LifelongLog log = run_lifelong(problem, options);
      EXPECT_EQ(verdict(problem, log), "valid");
      // A window plan and the baseline's searches stop at the budget; a one-step turn starts only below
      // it, and the robots it asks to move first, at most all of them, finish theirs.
      const bool windowed = planner == LifelongPlanner::Window;
      const bool asks = planner == LifelongPlanner::Pibt;
      const uint64_t plans = windowed ? (30 + options.replan_every - 1) / options.replan_every : 30;
      EXPECT_LE(log.expansions, (budget + (asks ? problem.starts.size() : 0)) * plans);
      if (budget < 8) {
        EXPECT_GT(log.robots_left_waiting, 0u);
      }
    }
}

// Pushers crossing in a crowded room: window plans, which keep off every robot
// not yet planned, among packages that appear as soon as they are given, jam;
// priority inheritance with packages that appear when their robots arrive
// keeps delivering.
TEST(LifelongRun, ACrowdKeepsDeliveringByPriorityInheritance) {
  SmallProblem crowded{ROOM, {}, {}, 1.0};
  for (const int c : {0, 2, 4, 6}) crowded.starts.push_back({5, c});
  for (const int c : {1, 3, 5, 7}) crowded.starts.push_back({0, c});
  for (int round = 0; round < 4; ++round)
    for (int c = 1; c < 7; ++c) {
      crowded.tasks.push_back({{1, c}, {4, 7 - c}});
      crowded.tasks.push_back({{4, c}, {1, 7 - c}});
    }
  crowded.reveal = 1.0;
  const CompetitionProblem problem = load(crowded, "crowd");
  std::vector<uint64_t> finished;
  for (const LifelongPlanner planner : {LifelongPlanner::Pibt, LifelongPlanner::Window}) {
    LifelongOptions options = budgeted(300, 200000);
    options.planner = planner;
    options.appear_on_arrival = planner == LifelongPlanner::Pibt;
    const LifelongLog log = run_lifelong(problem, options);
    EXPECT_EQ(verdict(problem, log), "valid");
    finished.push_back(log.finished);
  }
  EXPECT_GE(finished[0], 2u);
  EXPECT_GT(finished[0], finished[1]);
}

// A small warehouse of scattered shelves and a long stream of errands: its
// packages tie into knots that stand still for good. Packages held in a
// knot stop counting among the few allowed on the map, and pushers held up
// plan round the standing packages, so that the others keep being delivered;
// one-way lanes keep packages from meeting head on along the shelves.
TEST(LifelongRun, KnotsOfPackagesDoNotStopTheWarehouse) {
  SmallProblem shelves{{}, {}, {}, 1.5};
  const int size = 14;
  for (int r = 0; r < size; ++r) {
    std::string row(size, '.');
    for (int c = 0; c < size; ++c)
      if ((r * 7 + c * 11) % 9 == 0 && r % 3 != 0) row[static_cast<size_t>(c)] = '@';
    shelves.rows.push_back(row);
  }
  const auto open = [&](int r, int c) { return shelves.rows[static_cast<size_t>(r)][static_cast<size_t>(c)] == '.'; };
  for (int r = 0; r < size && shelves.starts.size() < 24; r += 3)
    for (int c = 0; c < size && shelves.starts.size() < 24; c += 2)
      if (open(r, c)) shelves.starts.push_back({r, c});
  uint64_t draw = 12345;
  const auto next_cell = [&] {
    for (;;) {
      draw = draw * 6364136223846793005ull + 1442695040888963407ull;
      const int cell = static_cast<int>((draw >> 33) % static_cast<uint64_t>(size * size));
      if (open(cell / size, cell % size)) return RowColumn{cell / size, cell % size};
    }
  };
  for (int t = 0; t < 3000; ++t) shelves.tasks.push_back({next_cell(), next_cell(), next_cell()});
  const CompetitionProblem problem = load(shelves, "knots");
  struct Rules {
    int64_t held_steps;
    size_t held_share;
    bool lanes;
  };
  std::vector<uint64_t> finished;
  for (const Rules& rules : {Rules{0, 0, false}, Rules{50, 4, false}, Rules{50, 16, false}, Rules{50, 16, true}}) {
    LifelongOptions options = budgeted(6000, 100000);
    options.package_share = 0.1;
    options.held_steps = rules.held_steps;
    options.held_share = rules.held_share;
    options.one_way_lanes = rules.lanes;
    options.lane_turn_cost = 0;
    // The rules compared here are those of the packages held in knots: packages appear wherever free and
    // stalled pushers are not raised.
    options.appear_apart = 0;
    options.raise_after = 0;
    const LifelongLog log = run_lifelong(problem, options);
    EXPECT_EQ(verdict(problem, log), "valid");
    finished.push_back(log.finished);
  }
  // Measured: 57 tasks finished when every package counts, 127 when knots of up to four times the share do
  // not, 144 when knots of up to sixteen times do not (the knots fill the places of four by step 4,000);
  // with one-way lanes along the rows and the shelves, fewer knots form: 163.
  EXPECT_GT(finished[1], finished[0] + finished[0] / 4);
  EXPECT_GT(finished[2], finished[1]) << finished[0] << " " << finished[1] << " " << finished[2];
  EXPECT_GT(finished[3], finished[2]) << finished[2] << " " << finished[3];
  // With the defaults (packages kept apart as they appear, stalled pushers raised, no one-way lanes): 186.
  LifelongOptions defaults = budgeted(6000, 100000);
  defaults.package_share = 0.1;
  const LifelongLog log = run_lifelong(problem, defaults);
  EXPECT_EQ(verdict(problem, log), "valid");
  EXPECT_GT(log.finished, finished[3]) << log.finished;
}

TEST(LifelongRun, TheSameSeedAndBudgetGiveTheSameLog) {
  const CompetitionProblem problem = load(
      {ROOM, {{0, 0}, {5, 7}, {5, 0}}, {{{1, 1}, {1, 5}}, {{4, 2}, {4, 6}}, {{3, 6}, {0, 6}}, {{4, 4}, {1, 4}}}, 1.0},
      "same");
  for (const uint64_t seed : {uint64_t{0}, uint64_t{9}}) {
    LifelongOptions options = budgeted(80, 300);
    options.seed = seed;
    // Everything but the measured times.
    const auto untimed = [&] {
      LifelongLog log = run_lifelong(problem, options);
      std::fill(log.step_seconds.begin(), log.step_seconds.end(), 0.0);
      log.preprocessing_seconds = 0;
      return log_document(log);
    };
    EXPECT_EQ(untimed(), untimed());
  }
}

}  // namespace
