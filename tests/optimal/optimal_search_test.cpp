// The optimal solver against a plain search over joint states: on small
// random problems its cost is the lowest, its bounded cost within the bound,
// its "impossible" that of the exhaustive search, and every plan passes the
// independent checker.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "optimal/joint_cost.h"
#include "optimal/optimal.h"
#include "optimal/optimal_checks.h"
#include "optimal/pair_bound.h"
#include "optimal/vertex_cover.h"
#include "support/process_runner.h"

namespace {

// `height` and `width` are in cells; `walls` and `packages` are percentages, the chance of a wall
// on each cell and of a package for each robot.
struct Shape {
  int height, width, walls, robots, packages;
};

// Small enough for the joint search, crowded enough for conflicts.
constexpr Shape SHAPES[] = {
    {3, 3, 0, 2, 100}, {3, 4, 10, 2, 70}, {4, 4, 15, 2, 100}, {2, 5, 0, 2, 100}, {3, 4, 0, 3, 50},
    {3, 3, 10, 3, 30}, {4, 4, 20, 3, 40}, {1, 6, 0, 2, 100}, {4, 3, 0, 2, 0},   {3, 5, 20, 2, 100},
    // Narrow and crowded: robots must make way for each other.
    {2, 4, 0, 3, 100}, {2, 5, 0, 3, 70},  {2, 3, 0, 2, 100}, {3, 3, 0, 3, 100}, {2, 6, 10, 3, 60},
};
// Fifteen shapes with 12 seeds each make 180 problems a run, less those whose joint search grows
// past the state limit.
constexpr uint64_t SEEDS_PER_SHAPE = 12;
constexpr size_t MOST_JOINT_STATES = 3'000'000;

// Options not set here keep the solver's defaults, so a test that depends on a certain refinement
// has to set it itself.
OptimalOptions with_bound(double suboptimality) {
  OptimalOptions options;
  options.suboptimality = suboptimality;
  // A search that goes wrong ends by this count rather than running on.
  options.node_budget = 200'000;
  return options;
}

// Totals over all the answers judged in one run. The tests read them afterwards to see that the
// cases and refinements they are about really came up.
struct Judged {
  size_t compared = 0;
  size_t impossible = 0;
  size_t conflicting = 0;  // where the lowest cost is above the robots' costs alone
  uint64_t pair_searches = 0;
  uint64_t target_splits = 0;
  uint64_t corridor_splits = 0;
  uint64_t disjoint_splits = 0;
  uint64_t pairs_inherited = 0;
  uint64_t dead_ends_known = 0;
};

// Holds one answer to the joint search's lowest cost (none: no plan) and the checker.
void judge_answer(const Problem& problem, const JointCost& lowest, const OptimalOptions& options, Judged& judged) {
  const OptimalAnswer answer = optimal_search(problem.tasks, problem.map, options);
  // The counters are added before any early return, so the work done on impossible problems counts
  // too.
  judged.pair_searches += answer.stats.pair_searches;
  judged.target_splits += answer.stats.target_splits;
  judged.corridor_splits += answer.stats.corridor_splits;
  judged.disjoint_splits += answer.stats.disjoint_splits;
  judged.pairs_inherited += answer.stats.pairs_inherited;
  judged.dead_ends_known += answer.stats.dead_ends_known;
  // An empty cost is read as "no plan exists". A joint search that gave up leaves the cost empty
  // as well, so callers must skip `too_big` results before they come here.
  if (!lowest.cost) {
    ++judged.impossible;
    EXPECT_EQ(answer.outcome, OptimalOutcome::Impossible) << answer.reason;
    return;
  }
  EXPECT_EQ(answer.outcome, OptimalOutcome::Plan) << answer.reason;
  // The expectation above records the failure without ending the run; this return keeps the
  // missing paths from being read and lets the next problems go on.
  if (!answer.paths) return;
  EXPECT_EQ(violation(problem, *answer.paths), "");
  const uint64_t cost = checked_cost(problem, *answer.paths);
  // The cost the solver reports must match what the checker counts from the paths themselves.
  EXPECT_EQ(cost, answer.cost);
  EXPECT_TRUE(answer.lower_bound.has_value());
  if (!answer.lower_bound) return;
  // A lower bound above the true lowest cost would be a false claim even when the plan itself is
  // good, so it is held to the joint search and not to the solver's own cost.
  EXPECT_LE(*answer.lower_bound, *lowest.cost);
  // With a factor of 1.5 and a lowest cost of 7 the limit is 10.5, so a cost of 10 passes and 11
  // fails. The small term keeps a cost exactly on the limit from failing through rounding.
  EXPECT_LE(static_cast<double>(cost), options.suboptimality * static_cast<double>(*lowest.cost) + 1e-9);
  EXPECT_GE(cost, *lowest.cost);
  // The tests pass 1.0 as a literal, so the exact comparison holds. At that factor the bound has
  // to close completely on the cost.
  if (options.suboptimality == 1.0) {
    EXPECT_EQ(cost, *lowest.cost);
    EXPECT_EQ(*answer.lower_bound, cost);
  }
  // More than one node examined means that the first node did not settle the problem.
  if (answer.stats.nodes_examined > 1) ++judged.conflicting;
}

// Runs the solver with `options` on every shape and seed and holds it to the joint search.
Judged judge_against_joint_search(const OptimalOptions& options) {
  Judged judged;
  for (const Shape& shape : SHAPES) {
    for (uint64_t seed = 0; seed < SEEDS_PER_SHAPE; ++seed) {
      // The seed depends on the size, so a 3 x 4 grid with seed 2 draws from 1954 + 93 + 4 = 2051.
      // The size adds at most 128, less than the step of 977, so different sizes never share a
      // seed; shapes of equal size do, and differ by their percentages.
      const Problem problem =
          small_problem(seed * 977 + static_cast<uint64_t>(shape.height * 31 + shape.width), shape.height,
                        shape.width, shape.walls, shape.robots, shape.packages);
      const JointCost lowest = lowest_joint_cost(problem.map, problem.tasks, MOST_JOINT_STATES);
      // Skipped before it is counted, so `compared` tells how many problems were truly held to a
      // known answer.
      if (lowest.too_big) continue;
      ++judged.compared;
      SCOPED_TRACE("shape " + std::to_string(shape.height) + "x" + std::to_string(shape.width) + " seed " +
                   std::to_string(seed));
      judge_answer(problem, lowest, options, judged);
    }
  }
  return judged;
}

TEST(OptimalSearch, LowestCostEqualsTheJointSearchs) {
  const Judged judged = judge_against_joint_search(with_bound(1.0));
  // The table must reach the cases that matter: impossible ones and ones with conflicts.
  EXPECT_GE(judged.compared, 100u);
  EXPECT_GT(judged.impossible, 5u);
  EXPECT_GT(judged.conflicting, 10u) << judged.compared << " compared, " << judged.impossible << " impossible";
}

TEST(OptimalSearch, EveryRefinementKeepsTheLowestCost) {
  // Rows are filled by position, and a row that stops early takes the defaults: corridors,
  // inheriting and disjoint splits off, remembered dead ends on. A new switch belongs at the end
  // with a default, or the existing rows shift their meaning.
  struct Case {
    const char* name;
    bool prioritize, heuristic, bypass, pairs, dependencies, targets, corridors = false, inherit = false,
        dead_ends = true, disjoint = false;
  };
  constexpr Case CASES[] = {
      {"plain", false, false, false, false, false, false, false, false, false},
      {"cardinal first", true, false, false, false, false, false},
      {"cardinal bound", true, true, false, false, false, false},
      {"bypass", false, false, true, false, false, false},
      {"pair bound", false, false, false, true, false, false},
      {"all but the pair bounds", true, true, true, false, false, false},
      {"every node's pairs", false, false, false, false, true, false},
      {"every node's pairs, inherited", false, false, false, false, true, false, false, true},
      {"every node's pairs, cardinal first, bypass", true, true, true, false, true, false},
      {"resting robots", false, false, false, false, false, true},
      {"resting robots, cardinal first, bypass", true, true, true, false, false, true},
      {"corridors", false, false, false, false, false, false, true},
      {"everything", true, true, true, false, true, true, true, true},
      {"everything but remembered dead ends", true, true, true, false, true, true, true, true, false},
      {"disjoint splits", false, false, false, false, false, false, false, false, true, true},
      {"disjoint splits, cardinal first, bypass", true, true, true, false, false, false, false, false, true, true},
      {"disjoint splits, resting robots, every node's pairs", false, false, false, false, true, true, false, true, true,
       true},
      {"everything with disjoint splits", true, true, true, false, true, true, true, true, true, true},
  };
  for (const Case& refinements : CASES) {
    SCOPED_TRACE(refinements.name);
    // Each switch of the row is written out, on or off, so the solver's defaults for them have no
    // part in the result.
    OptimalOptions options = with_bound(1.0);
    options.prioritize_conflicts = refinements.prioritize;
    options.cardinal_heuristic = refinements.heuristic;
    options.bypass = refinements.bypass;
    options.pair_heuristic = refinements.pairs;
    options.dependency_graph = refinements.dependencies;
    options.target_reasoning = refinements.targets;
    options.corridor_reasoning = refinements.corridors;
    options.inherit_pairs = refinements.inherit;
    options.remember_dead_ends = refinements.dead_ends;
    options.disjoint_splits = refinements.disjoint;
    const Judged judged = judge_against_joint_search(options);
    // Each refinement must have had its say on these problems, or the case proves nothing.
    if (refinements.pairs || refinements.dependencies) {
      EXPECT_GT(judged.pair_searches, 0u);
    }
    // Checked both ways: a count above zero shows that the refinement took part, and zero when it
    // is off shows that the switch really turns it off.
    if (refinements.targets) {
      EXPECT_GT(judged.target_splits, 0u);
    } else {
      EXPECT_EQ(judged.target_splits, 0u);
    }
    if (refinements.inherit) {
      EXPECT_GT(judged.pairs_inherited, 0u);
    } else {
      EXPECT_EQ(judged.pairs_inherited, 0u);
    }
    // Only the "off" side is asked here; that a corridor split is really taken is shown by the
    // crossing problem in the next test.
    if (!refinements.corridors) {
      EXPECT_EQ(judged.corridor_splits, 0u);
    }
    if (refinements.disjoint) {
      EXPECT_GT(judged.disjoint_splits, 0u);
    } else {
      EXPECT_EQ(judged.disjoint_splits, 0u);
    }
    if (refinements.dead_ends) {
      EXPECT_GT(judged.dead_ends_known, 0u);
    } else {
      EXPECT_EQ(judged.dead_ends_known, 0u);
    }
  }
}

// Rooms joined by passages one cell wide, where robots cross from opposite
// ends: the corridor split must keep the lowest cost, and must be taken.
TEST(OptimalSearch, CorridorSplitsKeepTheLowestCost) {
  struct Layout {
    std::vector<std::string> rows;
    int robots;
  };
  const Layout layouts[] = {
      {{"..###..", ".......", "..###.."}, 2},
      {{"..####..", "........", "..####.."}, 2},
      {{"...#...", ".......", "...#..."}, 2},
      {{"..##", "....", "##..", "##.."}, 2},
  };
  // The same problems are judged with corridor splits on and off, each into its own totals,
  // against one joint search.
  Judged on, off;
  for (const Layout& layout : layouts) {
    const int height = static_cast<int>(layout.rows.size());
    const int width = static_cast<int>(layout.rows[0].size());
    std::vector<char> cells;
    // Rows are laid end to end, so cell (row, column) sits at row * width + column. This needs all
    // rows of a layout to be as long as the first.
    for (const std::string& row : layout.rows) cells.insert(cells.end(), row.begin(), row.end());
    for (uint64_t seed = 0; seed < 40; ++seed) {
      SplitMix64 random{seed * 7919 + static_cast<uint64_t>(width)};
      const Problem problem = problem_on_cells(random, cells, height, width, layout.robots, 100);
      const JointCost lowest = lowest_joint_cost(problem.map, problem.tasks, MOST_JOINT_STATES);
      if (lowest.too_big) continue;
      SCOPED_TRACE(layout.rows[1] + " seed " + std::to_string(seed));
      OptimalOptions options = with_bound(1.0);
      judge_answer(problem, lowest, options, on);
      options.corridor_reasoning = false;
      judge_answer(problem, lowest, options, off);
    }
  }
  // Robot 0 pushes east through the passage while robot 1 walks west through it to its package.
  const Problem crossing = load(
      "{\"grid\":[[\".\",\".\",\".\",\"#\",\"#\",\"#\",\".\",\".\",\".\"],"
      "[\".\",\".\",\".\",\".\",\".\",\".\",\".\",\".\",\".\"],"
      "[\".\",\".\",\".\",\"#\",\"#\",\"#\",\".\",\".\",\".\"]],\"tasks\":["
      "{\"robot\":[1,0],\"package\":[1,1],\"goal\":[1,7]},{\"robot\":[1,8],\"package\":[0,1],\"goal\":[0,0]}]}");
  const JointCost lowest = lowest_joint_cost(crossing.map, crossing.tasks, MOST_JOINT_STATES);
  ASSERT_FALSE(lowest.too_big);
  // Separate totals, so that the split demanded below must come from this one problem and not from
  // the random ones.
  Judged crossed;
  judge_answer(crossing, lowest, with_bound(1.0), crossed);
  EXPECT_GT(crossed.corridor_splits, 0u);
  EXPECT_EQ(off.corridor_splits, 0u);
  EXPECT_GT(on.conflicting, 5u);
}

// The returned totals are not needed: the checks happen in `judge_answer`. With a lowest cost of
// 9, the factor 1.1 allows 9.9 and so only 9 itself, while 3.0 allows up to 27.
TEST(OptimalSearch, BoundedCostStaysWithinItsFactor) {
  for (const double bound : {1.1, 1.5, 3.0}) {
    for (const bool share : {true, false}) {
      SCOPED_TRACE("suboptimality " + std::to_string(bound) + (share ? ", slack shared" : ", slack per robot"));
      OptimalOptions options = with_bound(bound);
      options.share_slack = share;
      judge_against_joint_search(options);
    }
  }
}

// A robot may count in one pair only, or its extra cost would be added twice. Pairs 0-1 and 1-2
// share robot 1, so only the 5 counts; 0-1 and 2-3 share none and give 2 + 4 = 6.
TEST(OptimalSearch, DisjointPairsBoundTakesTheHeaviestDisjointPairs) {
  struct Case {
    const char* name;
    std::vector<PairExtra> pairs;
    int64_t bound;
  };
  const Case cases[] = {
      {"none", {}, 0},
      {"one pair", {{0, 1, 3}}, 3},
      {"sharing a robot: the heavier", {{0, 1, 2}, {1, 2, 5}}, 5},
      {"disjoint: both", {{0, 1, 2}, {2, 3, 4}}, 6},
      {"a chain: the ends", {{0, 1, 2}, {1, 2, 3}, {2, 3, 2}}, 3},
      {"nothing extra counts nothing", {{0, 1, 0}, {2, 3, -1}}, 0},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    EXPECT_EQ(disjoint_pairs_bound(one.pairs, 4), one.bound);
  }
}

// Each robot is given a whole amount so that the two of every pair together reach the pair's
// extra, and the least total is the bound. On the path 2-3-2, robots 1 and 2 take 2 each: the sums
// are 2, 4 and 2, the total 4. In the triangle of twos, 1 each is enough.
TEST(OptimalSearch, WeightedCoverIsTheLeastExtraPerRobot) {
  struct Case {
    const char* name;
    std::vector<WeightedPair> pairs;
    int64_t bound;
  };
  const Case cases[] = {
      {"none", {}, 0},
      {"one pair", {{0, 1, 3}}, 3},
      {"a star: the centre pays the heaviest", {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}}, 3},
      {"a triangle of ones: two robots", {{0, 1, 1}, {1, 2, 1}, {0, 2, 1}}, 2},
      {"a triangle of twos: one each", {{0, 1, 2}, {1, 2, 2}, {0, 2, 2}}, 3},
      {"a path 2-3-2: more than its heaviest pair", {{0, 1, 2}, {1, 2, 3}, {2, 3, 2}}, 4},
      {"two groups add up", {{0, 1, 2}, {2, 3, 4}}, 6},
      {"nothing extra counts nothing", {{0, 1, 0}, {2, 3, -1}}, 0},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    EXPECT_EQ(weighted_cover_bound(one.pairs), one.bound);
    // Cut short, it falls back to a matching, which never exceeds the exact figure.
    EXPECT_LE(weighted_cover_bound(one.pairs, 1), one.bound);
  }
}

// Keeps the map and only the chosen tasks, in the order given. They are numbered anew by position:
// from {0, 2}, the instance's robot 2 becomes robot 1. An index past the end throws.
Problem suite_robots(const std::string& instance, const std::vector<size_t>& robots) {
  const std::filesystem::path path = std::filesystem::path(PUSHPLAN_SHARED_DIR) / "bench/suites" / instance;
  Problem problem = load(read_file(path.string()));
  TaskList kept;
  for (const size_t robot : robots) kept.push_back(problem.tasks.at(robot));
  problem.tasks = std::move(kept);
  return problem;
}

// Problems on which a conflict with a robot that has done its task must be
// resolved by moving that robot again.
TEST(OptimalSearch, MovesAFinishedRobotOutOfTheWay) {
  std::string empty_rows;
  for (int row = 0; row < 4; ++row) empty_rows += std::string(row ? "," : "") + "[\".\",\".\",\".\",\".\",\".\",\".\",\".\",\".\",\".\"]";
  // Robot 1 pushes its package north and ends on the row robot 0 pushes along.
  const Problem corridor = load("{\"grid\":[" + empty_rows +
                                "],\"tasks\":[{\"robot\":[1,0],\"package\":[1,1],\"goal\":[1,8]},"
                                "{\"robot\":[3,4],\"package\":[2,4],\"goal\":[0,4]}]}");
  struct Case {
    const char* name;
    Problem problem;
  };
  // In the corridor, robot 1 needs two pushes and then stands on row 1, column 4. Robot 0's
  // package would arrive there with its third push, so robot 1 has to move again after its task.
  const Case cases[] = {
      {"4 x 9 corridor", corridor},
      {"robots 0 and 2 of empty-8-8_r3_p50_s102", suite_robots("small/empty-8-8_r3_p50_s102.json", {0, 2})},
      {"empty-8-8_r3_p50_s102", suite_robots("small/empty-8-8_r3_p50_s102.json", {0, 1, 2})},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    const OptimalAnswer answer = optimal_search(one.problem.tasks, one.problem.map, with_bound(1.0));
    // Must end the test on failure, since the paths are read on the next line.
    ASSERT_EQ(answer.outcome, OptimalOutcome::Plan) << answer.reason;
    EXPECT_EQ(violation(one.problem, *answer.paths), "");
    EXPECT_EQ(answer.lower_bound, answer.cost);
    const JointCost lowest = lowest_joint_cost(one.problem.map, one.problem.tasks, 20'000'000);
    // When the joint search outgrows even this larger limit, the plan is still held to the checker
    // and to its own lower bound.
    if (!lowest.too_big) {
      EXPECT_EQ(lowest.cost, answer.cost);
    }
  }
}

// A robot without a package need not reach its goal: it may park at once where it stands. The two
// goals are swapped corners, yet the lowest cost is 0 and each path is just its starting step.
TEST(OptimalSearch, RobotsWithoutPackagesCostNothingWhenLeftAlone) {
  const Problem problem = load(
      "{\"grid\":[[\".\",\".\",\".\"],[\".\",\"#\",\".\"],[\".\",\".\",\".\"]],\"tasks\":["
      "{\"robot\":[0,0],\"goal\":[2,2]},{\"robot\":[2,2],\"goal\":[0,0]}]}");
  const OptimalAnswer answer = optimal_search(problem.tasks, problem.map, with_bound(1.0));
  ASSERT_EQ(answer.outcome, OptimalOutcome::Plan);
  EXPECT_EQ(answer.cost, 0u);
  for (const Path& path : *answer.paths) EXPECT_EQ(path.size(), 1u);
}

TEST(OptimalSearch, EndsByItsBudgetOrTheStopWithABound) {
  const Problem problem = suite_robots("small/empty-8-8_r3_p50_s102.json", {0, 2});
  OptimalOptions budget = with_bound(1.0);
  // One node is too few for this problem, so the search must stop early and still hand back a
  // bound, one not above the cost of the full search below.
  budget.node_budget = 1;
  const OptimalAnswer spent = optimal_search(problem.tasks, problem.map, budget);
  EXPECT_EQ(spent.outcome, OptimalOutcome::BudgetSpent);
  ASSERT_TRUE(spent.lower_bound.has_value());
  const OptimalAnswer solved = optimal_search(problem.tasks, problem.map, with_bound(1.0));
  EXPECT_LE(*spent.lower_bound, solved.cost);

  // Raised before the search begins, so it must be noticed without any outside help. The options
  // hold only a pointer, so the flag has to outlive the call.
  const std::atomic<bool> stop{true};
  OptimalOptions stopped = with_bound(1.0);
  stopped.stop = &stop;
  EXPECT_EQ(optimal_search(problem.tasks, problem.map, stopped).outcome, OptimalOutcome::Stopped);
}

}  // namespace
