// The repair of colliding paths: the collision count it relies on sees every
// kind of collision and none where robots only follow each other, and paths
// that collide (each robot planned as if alone) come out as a plan the
// independent checker accepts, the same for the same seed.
#include <gtest/gtest.h>

#include "checker/plan_check.h"
#include "checker/problem.h"
#include "coordinator/coordinator.h"
#include "fleet/collision_repair.h"
#include "fleet/path_table.h"
#include "fleet/repair_search.h"
#include "fleet_checks.h"
#include "support/random_problems.h"

namespace {

struct CountCase {
  const char* name;
  IndexPath first;   // robot 0, held in the table
  IndexPath second;  // robot 1, counted against it
  uint32_t collisions;
};

IndexPath walk(std::initializer_list<int32_t> cells) {
  IndexPath path;
  for (const int32_t cell : cells) path.push_back({cell, cell});
  return path;
}

TEST(PathTable, CountsEveryKindOfCollisionAndNoneForFollowing) {
  const CountCase cases[] = {
      {"apart", walk({0, 1}), walk({5, 6}), 0},
      {"following", walk({1, 2}), walk({0, 1}), 0},
      {"same cell at one step", walk({0, 1, 2}), walk({2, 1, 0}), 1},
      {"swap", walk({0, 1}), walk({1, 0}), 1},
      {"over a resting robot", walk({3}), walk({1, 2, 3, 4}), 1},
      {"resting where another passes later", walk({1, 2, 3, 4, 5}), walk({3}), 1},
      {"arriving where another rests", walk({4}), walk({2, 3, 4}), 1},
      {"coming to rest later on its cell", walk({2, 3, 4}), walk({4}), 1},
      {"package pushed into a robot", walk({0, 1, 2}), IndexPath{{4, 3}, {3, 2}}, 1},
      {"package pushed past a robot coming the other way", walk({2, 3}), IndexPath{{4, 3}, {3, 2}}, 2},
  };
  for (const auto& c : cases) {
    PathTable table = empty_path_table(8);
    add_path(table, 0, c.first);
    std::vector<AgentId> met;
    EXPECT_EQ(path_collisions(table, 1, c.second, &met), c.collisions) << c.name;
    EXPECT_EQ(met, std::vector<AgentId>(c.collisions, 0)) << c.name;
    // Held or not, a path does not collide with itself, and taking a path back leaves nothing.
    add_path(table, 1, c.second);
    EXPECT_EQ(path_collisions(table, 1, c.second, nullptr), c.collisions) << c.name;
    remove_path(table, 0, c.first);
    EXPECT_EQ(path_collisions(table, 1, c.second, nullptr), 0u) << c.name;
  }
}

// Each robot's path as if it were alone on the map; robots in `skip` get none.
std::vector<IndexPath> alone_paths(const FleetProblem& problem, const std::vector<AgentId>& skip) {
  const PathTable nobody = empty_path_table(grid_size(problem.grid));
  const std::vector<uint8_t> goals = goals_of(problem);
  TimedScratch scratch;
  std::vector<IndexPath> paths(problem.jobs.size());
  for (size_t robot = 0; robot < problem.jobs.size(); ++robot) {
    if (std::find(skip.begin(), skip.end(), static_cast<AgentId>(robot)) != skip.end()) continue;
    const RepairLimits limits{.expansions = 1 << 16, .penalty = 1, .keep_clear = &goals};
    TimedResult found =
        repair_search(problem.grid, problem.jobs[robot], static_cast<AgentId>(robot), nobody, limits, scratch);
    EXPECT_EQ(found.end, SearchEnd::Found);
    paths[robot] = std::move(found.path);
  }
  return paths;
}

uint32_t total_collisions(const FleetProblem& problem, const std::vector<IndexPath>& paths) {
  PathTable table = empty_path_table(grid_size(problem.grid));
  for (size_t robot = 0; robot < paths.size(); ++robot) add_path(table, static_cast<AgentId>(robot), paths[robot]);
  uint32_t total = 0;
  for (size_t robot = 0; robot < paths.size(); ++robot)
    total += path_collisions(table, static_cast<AgentId>(robot), paths[robot], nullptr);
  return total;
}

// A search stopped at its cap and taken up again with a higher one ends as a
// fresh search with that cap does: the same outcome, path and expansions, for
// searches that weigh collisions and for those that allow none.
TEST(RepairSearch, GoesOnFromItsCapAsAFreshSearchWithTheHigherCap) {
  int resumed = 0;
  for (uint64_t seed = 1; seed <= 120; ++seed) {
    const Problem problem = load(dense_problem(seed));
    if (!starts_on_free_cells(problem)) continue;
    const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map);
    const std::vector<uint8_t> goals = goals_of(fleet);
    // The others' paths, each planned as if alone, where one exists.
    PathTable table = empty_path_table(grid_size(fleet.grid));
    const PathTable nobody = empty_path_table(grid_size(fleet.grid));
    TimedScratch alone_scratch;
    for (size_t robot = 1; robot < fleet.jobs.size(); ++robot) {
      const RepairLimits alone{.expansions = 1 << 12, .penalty = 1, .keep_clear = &goals};
      const auto other = static_cast<AgentId>(robot);
      const TimedResult found = repair_search(fleet.grid, fleet.jobs[robot], other, nobody, alone, alone_scratch);
      if (found.end == SearchEnd::Found) add_path(table, other, found.path);
    }
    for (const int32_t penalty : {NO_COLLISIONS, int32_t{3}}) {
      for (const uint64_t cap : {uint64_t{1}, uint64_t{4}, uint64_t{25}}) {
        const RepairLimits first{.expansions = cap, .penalty = penalty, .keep_clear = &goals};
        RepairLimits higher = first;
        higher.expansions = cap * 5;
        TimedScratch scratch, fresh_scratch;
        if (repair_search(fleet.grid, fleet.jobs[0], 0, table, first, scratch).end != SearchEnd::Capped) continue;
        ++resumed;
        const TimedResult going_on = resume_repair_search(fleet.grid, fleet.jobs[0], 0, table, higher, scratch);
        const TimedResult fresh = repair_search(fleet.grid, fleet.jobs[0], 0, table, higher, fresh_scratch);
        EXPECT_EQ(going_on.end, fresh.end) << seed << " " << penalty << " " << cap;
        EXPECT_EQ(going_on.path, fresh.path) << seed << " " << penalty << " " << cap;
        EXPECT_EQ(going_on.expansions, fresh.expansions) << seed << " " << penalty << " " << cap;
      }
    }
  }
  // The property says little unless many searches stop at their cap.
  EXPECT_GT(resumed, 100);
}

const RepairBudget BUDGET{.expansions = 1 << 14, .rounds = 2000, .stale_rounds = 500};

struct RepairCase {
  const char* name;
  std::string problem;
  std::vector<AgentId> without_path;
};

TEST(CollisionRepair, TurnsCollidingPathsIntoACheckedPlanTheSameForASeed) {
  const RepairCase cases[] = {
      {"a robot resting on another's goal must step aside",
       R"({"grid":[["#","#",".","#","#"],[".",".",".",".","."]],
          "tasks":[{"robot":[1,0],"package":[1,1],"goal":[1,3]},{"robot":[1,3],"goal":[1,3]}]})",
       {}},
      {"two pushes cross: one waits",
       R"({"grid":[[".",".",".",".","."],[".",".",".",".","."],[".",".",".",".","."]],
          "tasks":[{"robot":[1,0],"package":[1,1],"goal":[1,3]},{"robot":[0,2],"package":[1,2],"goal":[2,2]}]})",
       {}},
      {"robots without paths make room in a pocket in the order they must",
       R"({"grid":[["#",".",".","#"],[".",".",".","."]],"tasks":[{"robot":[1,0],"package":[1,1],"goal":[1,3]},
          {"robot":[1,2],"goal":[1,2]},{"robot":[1,3],"goal":[1,3]}]})",
       {1, 2}},
      {"a robot without a path among pushes that cross",
       R"({"grid":[[".",".",".",".","."],[".",".",".",".","."],[".",".",".",".","."]],"tasks":[
          {"robot":[1,0],"package":[1,1],"goal":[1,3]},{"robot":[0,2],"package":[1,2],"goal":[2,2]},
          {"robot":[2,1],"goal":[2,1]}]})",
       {1, 2}},
  };
  for (const auto& c : cases) {
    const Problem problem = load(c.problem);
    const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map);
    std::vector<IndexPath> first = alone_paths(fleet, c.without_path);
    if (c.without_path.empty()) {
      EXPECT_GT(total_collisions(fleet, first), 0u) << c.name;
    }
    std::vector<IndexPath> second = first;
    SplitMix64 random{7}, again{7};
    ASSERT_TRUE(repair_collisions(fleet, goals_of(fleet), first, BUDGET, random).solved) << c.name;
    ASSERT_TRUE(repair_collisions(fleet, goals_of(fleet), second, BUDGET, again).solved) << c.name;
    EXPECT_EQ(first, second) << c.name;
    EXPECT_EQ(violation(problem, fleet, first), "") << c.name;
  }
}

// Problems the conflict-based search plans, started from paths planned alone:
// whatever the repair calls collision-free, the checker accepts.
TEST(CollisionRepair, EveryRepairedPlanOfRandomProblemsIsValid) {
  int repaired = 0;
  for (uint64_t seed = 1; seed <= 250; ++seed) {
    const std::string text = random_problem(seed);
    const Problem problem = load(text);
    if (!starts_on_free_cells(problem) || !cbs_search(problem.tasks, problem.map)) continue;
    const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map);
    std::vector<IndexPath> paths = alone_paths(fleet, {});
    SplitMix64 random{seed};
    if (!repair_collisions(fleet, goals_of(fleet), paths, BUDGET, random).solved) continue;
    ++repaired;
    EXPECT_EQ(violation(problem, fleet, paths), "") << text;
  }
  // The property says little unless most of those problems are repaired.
  EXPECT_GT(repaired, 30);
}

}  // namespace
