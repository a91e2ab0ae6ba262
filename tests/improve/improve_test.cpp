// The improvement of fleet plans: every plan it gives passes the independent
// checker and never costs more than the plan it was given, the same seed and
// number of groups give the same paths, each rule of choosing groups shortens
// plans on its own, and a plan at its lower bound or a stop leaves the plan as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "fleet/fleet.h"
#include "fleet/fleet_checks.h"
#include "fleet/fleet_problem.h"
#include "fleet/timed_search.h"
#include "improve/improve.h"

namespace {

uint64_t lengths_of(const std::vector<Path>& paths) {
  uint64_t lengths = 0;
  for (const Path& path : paths) lengths += path.size();
  return lengths;
}

std::vector<Path> first_plan(const Problem& problem) {
  FleetAnswer first = fleet_search(problem.tasks, problem.map, FleetOptions{});
  EXPECT_EQ(first.outcome, FleetOutcome::Plan);
  return first.paths.value_or(std::vector<Path>{});
}

// Fleets whose first plans have room to improve: pushers crossing on open
// ground, in a warehouse's aisles and in rooms joined by doors.
struct Instance {
  const char* name;
  size_t robots;
};
constexpr Instance INSTANCES[] = {
    {"fleet/random-32-32-10_r40_p80_s800.json", 40},
    {"fleet/warehouse-10-20-10-2-1_r50_p80_s809.json", 50},
    {"fleet/room-64-64-8_r50_p80_s804.json", 50},
};

Problem instance_problem(const Instance& instance) {
  std::vector<size_t> robots;
  for (size_t robot = 0; robot < instance.robots; ++robot) robots.push_back(robot);
  return suite_robots(instance.name, robots);
}

TEST(Improve, PlansPassTheCheckerNeverCostMoreAndRepeatForTheirSeed) {
  uint64_t shortened = 0;
  for (const Instance& instance : INSTANCES) {
    const Problem problem = instance_problem(instance);
    const std::vector<Path> first = first_plan(problem);
    ASSERT_EQ(violation(problem, first), "") << instance.name;
    const ImproveOptions options{.seed = 7, .iterations = 150};
    const ImproveAnswer answer = improve_plan(problem.tasks, problem.map, first, options);
    EXPECT_EQ(violation(problem, answer.paths), "") << instance.name;
    const ImproveStats& stats = answer.stats;
    EXPECT_EQ(stats.first_path_lengths, lengths_of(first));
    EXPECT_EQ(stats.best_path_lengths, lengths_of(answer.paths));
    EXPECT_LE(stats.best_path_lengths, stats.first_path_lengths) << instance.name;
    EXPECT_EQ(stats.iterations, 150u) << instance.name;
    // The curve starts at the first plan and falls with every group kept.
    ASSERT_EQ(stats.curve.size(), stats.accepted + 1);
    EXPECT_EQ(stats.curve.front().path_lengths, stats.first_path_lengths);
    EXPECT_EQ(stats.curve.back().path_lengths, stats.best_path_lengths);
    for (size_t k = 1; k < stats.curve.size(); ++k) {
      EXPECT_LT(stats.curve[k].path_lengths, stats.curve[k - 1].path_lengths);
      EXPECT_GT(stats.curve[k].iteration, stats.curve[k - 1].iteration);
    }
    const ImproveAnswer again = improve_plan(problem.tasks, problem.map, first, options);
    EXPECT_EQ(again.paths, answer.paths) << instance.name;
    EXPECT_EQ(again.stats.accepted, stats.accepted);
    shortened += stats.first_path_lengths - stats.best_path_lengths;
  }
  EXPECT_GT(shortened, 0u);
}

TEST(Improve, EachRuleAloneShortensPlans) {
  const Problem problem = instance_problem(INSTANCES[0]);
  const std::vector<Path> first = first_plan(problem);
  for (const GroupRule rule : {GroupRule::Delays, GroupRule::Congestion, GroupRule::Random, GroupRule::Crossing,
                               GroupRule::Blockers, GroupRule::Pair, GroupRule::Window}) {
    const size_t r = static_cast<size_t>(rule);
    ImproveOptions options{.seed = 3, .iterations = 100};
    options.rules = 1u << r;
    const ImproveAnswer answer = improve_plan(problem.tasks, problem.map, first, options);
    EXPECT_EQ(violation(problem, answer.paths), "") << group_rule_name(rule);
    for (size_t other = 0; other < GROUP_RULES; ++other)
      EXPECT_EQ(answer.stats.rules[other].tried, other == r ? 100u : 0u) << group_rule_name(rule);
    EXPECT_GT(answer.stats.rules[r].accepted, 0u) << group_rule_name(rule);
    EXPECT_LT(answer.stats.best_path_lengths, answer.stats.first_path_lengths) << group_rule_name(rule);
  }
}

// Equal-cost groups are kept or not, and the pair rule searches two or three
// robots together: each way, plans pass the checker, never cost more than the
// first and repeat for their seed; kept equal groups are counted apart from
// the cheaper ones, which alone make the curve.
TEST(Improve, PlateauMovesAndJointSizesKeepPlansValidAndRepeatable) {
  const Problem problem = instance_problem(INSTANCES[0]);
  const std::vector<Path> first = first_plan(problem);
  struct Case {
    bool sideways;
    size_t joint_size;
  };
  for (const Case& each : {Case{false, 2}, Case{true, 2}, Case{true, 3}}) {
    ImproveOptions options{.seed = 4, .iterations = 200};
    options.sideways = each.sideways;
    options.joint_size = each.joint_size;
    const ImproveAnswer answer = improve_plan(problem.tasks, problem.map, first, options);
    EXPECT_EQ(violation(problem, answer.paths), "") << each.sideways << each.joint_size;
    EXPECT_LE(answer.stats.best_path_lengths, answer.stats.first_path_lengths);
    EXPECT_EQ(answer.stats.best_path_lengths, lengths_of(answer.paths));
    EXPECT_EQ(answer.stats.curve.size(), answer.stats.accepted + 1);
    if (each.sideways) {
      EXPECT_GT(answer.stats.sideways, 0u) << each.joint_size;
    } else {
      EXPECT_EQ(answer.stats.sideways, 0u);
    }
    const ImproveAnswer again = improve_plan(problem.tasks, problem.map, first, options);
    EXPECT_EQ(again.paths, answer.paths) << each.sideways << each.joint_size;
    EXPECT_EQ(again.stats.sideways, answer.stats.sideways);
  }
}

// One robot pushing its package three cells along a corridor, with a second
// robot parked in a bay beside it.
constexpr const char* CORRIDOR =
    R"({"grid":[[".",".",".",".","."],["#","#",".","#","#"]],)"
    R"("tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,4]},{"robot":[1,2],"goal":[1,2]}]})";

// Rounds draw group sizes from 2 up to the largest allowed, and keep drawing each.
TEST(Improve, GroupSizesRangeFromTwoToTheLargestAllowed) {
  const Problem problem = instance_problem(INSTANCES[0]);
  const std::vector<Path> first = first_plan(problem);
  struct Case {
    size_t largest;
    size_t drawn;  // sizes 2 << k that can be drawn
  };
  for (const Case& each : {Case{32, GROUP_SIZES}, Case{8, 3}, Case{2, 1}}) {
    ImproveOptions options{.seed = 5, .iterations = 300};
    options.group_size = each.largest;
    const ImproveAnswer answer = improve_plan(problem.tasks, problem.map, first, options);
    EXPECT_EQ(violation(problem, answer.paths), "") << each.largest;
    uint64_t tried = 0;
    for (size_t k = 0; k < GROUP_SIZES; ++k) {
      if (k < each.drawn) {
        EXPECT_GT(answer.stats.sizes[k].tried, 0u) << each.largest << " " << k;
      } else {
        EXPECT_EQ(answer.stats.sizes[k].tried, 0u) << each.largest << " " << k;
      }
      tried += answer.stats.sizes[k].tried;
    }
    EXPECT_EQ(tried, answer.stats.iterations);
  }
}

TEST(Improve, NeedlessWaitsGoAndAPlanAtItsBoundStays) {
  const Problem problem = load(CORRIDOR);
  const Path parked{{{1, 2}, {1, 2}}};
  const Path straight{{{0, 0}, {0, 1}}, {{0, 1}, {0, 2}}, {{0, 2}, {0, 3}}, {{0, 3}, {0, 4}}};
  Path waiting = straight;
  waiting.insert(waiting.begin(), 3, straight.front());
  struct Case {
    const char* name;
    std::vector<Path> first;
    uint64_t iterations;  // groups tried
  };
  const Case cases[] = {
      {"already shortest", {straight, parked}, 0},
      {"three waits first", {waiting, parked}, 1},
  };
  for (const Case& each : cases) {
    ASSERT_EQ(violation(problem, each.first), "") << each.name;
    const ImproveAnswer answer =
        improve_plan(problem.tasks, problem.map, each.first, ImproveOptions{.seed = 1, .iterations = 50});
    EXPECT_EQ(answer.paths, (std::vector<Path>{straight, parked})) << each.name;
    // Once at the bound nothing can be gained, so no more groups are tried.
    EXPECT_LE(answer.stats.iterations, each.iterations + 4) << each.name;
  }
}

// The replanning searches look only for paths shorter than the group's old
// ones allow: a search asked for fewer steps than the shortest path gives up
// without one, and one allowed exactly as many finds it.
TEST(Improve, ASearchFindsNoPathLongerThanAsked) {
  const Problem problem = load(CORRIDOR);
  const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map, Halt{});
  const Reservations nobody = empty_reservations(grid_size(fleet.grid));
  TimedScratch scratch;
  struct Case {
    int32_t longest;
    SearchEnd end;
  };
  for (const Case& each : {Case{3, SearchEnd::Capped}, Case{4, SearchEnd::Found}, Case{NEVER, SearchEnd::Found}}) {
    const SearchLimits limits{.expansions = 1000, .longest = each.longest};
    const TimedResult found = timed_search(fleet.grid, fleet.jobs[0], nobody, limits, scratch);
    EXPECT_EQ(found.end, each.end) << each.longest;
    if (found.end == SearchEnd::Found) {
      EXPECT_EQ(found.path.size(), 4u) << each.longest;
    }
  }
}

TEST(Improve, AStopOrNoGroupsLeavesTheFirstPlan) {
  const Problem problem = instance_problem(INSTANCES[1]);
  const std::vector<Path> first = first_plan(problem);
  const std::atomic<bool> stopped{true};
  ImproveOptions stop{.seed = 1};
  stop.stop = &stopped;
  ImproveOptions none{.seed = 1, .iterations = 0};
  ImproveOptions no_rules{.seed = 1, .iterations = 20};
  no_rules.rules = 0;
  for (const ImproveOptions* options : {&stop, &none, &no_rules}) {
    const ImproveAnswer answer = improve_plan(problem.tasks, problem.map, first, *options);
    EXPECT_EQ(answer.paths, first);
    EXPECT_EQ(answer.stats.iterations, 0u);
    EXPECT_EQ(answer.stats.best_path_lengths, answer.stats.first_path_lengths);
  }
}

}  // namespace
