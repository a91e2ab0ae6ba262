// The joint search: on tiny problems it finds a plan wherever the exhaustive
// search over joint states finds one, and runs out of configurations only
// where none exists; every plan passes the checker; the same budget gives the
// same plan. A knot of robots among the fixed paths of the others is
// untied, the outside robots in its way giving way when they must.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fleet/fleet.h"
#include "fleet/fleet_problem.h"
#include "fleet/joint_search.h"
#include "fleet/knot_search.h"
#include "fleet/timed_search.h"
#include "fleet_checks.h"
#include "joint_plan.h"
#include "support/random_problems.h"

namespace {

void add_cell(std::string& text, int index, int width) {
  text.append("[").append(std::to_string(index / width)).append(",");
  text.append(std::to_string(index % width)).append("]");
}

// A grid of height x width with walls at `wall_percent`, and `robots` robots
// on cells of their own, `package_percent` of them with a package whose goal
// is a free cell no other goal takes.
std::string crowded_problem(uint64_t seed, int height, int width, int wall_percent, int robots, int package_percent,
                            bool straight = false) {
  SplitMix64 random{seed};
  std::vector<char> cells(static_cast<size_t>(height * width), '.');
  for (char& cell : cells)
    if (chance(random, wall_percent)) cell = '#';
  std::vector<int> open;
  for (int i = 0; i < height * width; ++i)
    if (cells[static_cast<size_t>(i)] == '.') open.push_back(i);
  std::vector<int> goals = open;
  for (size_t i = open.size(); i > 1; --i) std::swap(open[i - 1], open[random.next() % i]);
  for (size_t i = goals.size(); i > 1; --i) std::swap(goals[i - 1], goals[random.next() % i]);
  // With `straight` set, a package's goal lies a few free cells from it in a
  // line, with a free cell behind it to push from, or where it stands when there is none.
  std::vector<uint8_t> taken(static_cast<size_t>(height * width), 0);
  const auto free_at = [&](int row, int column) {
    return row >= 0 && row < height && column >= 0 && column < width &&
           cells[static_cast<size_t>(row * width + column)] == '.';
  };
  const auto goal_of = [&](int package, int fallback) {
    if (!straight) return fallback;
    static constexpr int ROWS[] = {-1, 1, 0, 0}, COLUMNS[] = {0, 0, -1, 1};
    const int first = draw(random, 4), length = 1 + draw(random, 3);
    for (int turn = 0; turn < 4; ++turn) {
      const int d = (first + turn) % 4, row = package / width, column = package % width;
      if (!free_at(row - ROWS[d], column - COLUMNS[d])) continue;
      int reached = 0;
      while (reached < length && free_at(row + (reached + 1) * ROWS[d], column + (reached + 1) * COLUMNS[d])) ++reached;
      const int goal = (row + reached * ROWS[d]) * width + column + reached * COLUMNS[d];
      if (reached == 0 || taken[static_cast<size_t>(goal)]) continue;
      taken[static_cast<size_t>(goal)] = 1;
      return goal;
    }
    return straight ? package : fallback;
  };
  std::string text = "{\"grid\":[";
  append_grid_rows(text, cells, height, width);
  text += "],\"tasks\":[";
  size_t next = 0, next_goal = 0;
  for (int robot = 0; robot < robots && next + 2 <= open.size(); ++robot) {
    if (robot) text += ",";
    text += "{\"robot\":";
    add_cell(text, open[next++], width);
    const bool pushes = chance(random, package_percent);
    if (pushes) {
      text += ",\"package\":";
      add_cell(text, open[next++], width);
    }
    text += ",\"goal\":";
    add_cell(text, pushes ? goal_of(open[next - 1], goals[next_goal++]) : goals[0], width);
    text += "}";
  }
  text += "]}";
  return text;
}

JointResult search_whole_fleet(const FleetProblem& fleet, uint64_t iterations) {
  JointGroup group;
  for (size_t robot = 0; robot < fleet.jobs.size(); ++robot) group.members.push_back(static_cast<AgentId>(robot));
  JointScratch scratch = joint_scratch(fleet);
  return joint_search(fleet, group, JointBudget{.iterations = iterations}, scratch);
}

TEST(JointSearchAgainstExhaustiveSearch, FindsAPlanWhereverOneExistsAndRunsOutOnlyWhereNoneDoes) {
  int with_plan = 0, without_plan = 0, exhausted = 0;
  for (uint64_t seed = 1; seed <= 1500; ++seed) {
    const int height = 2 + static_cast<int>(seed % 2), width = 2 + static_cast<int>(seed % 3);
    const int robots = 1 + static_cast<int>(seed % 3);
    const std::string text = crowded_problem(seed, height, width, 10, robots, 75);
    const Problem problem = load(text);
    const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map);
    if (fleet.impossible) continue;
    const bool exists = joint_plan_exists(problem.map, problem.tasks);
    with_plan += exists;
    without_plan += !exists;
    const JointResult found = search_whole_fleet(fleet, uint64_t{1} << 24);
    if (exists) {
      ASSERT_EQ(found.end, JointEnd::Found) << text;
      EXPECT_EQ(violation(problem, fleet, found.paths), "") << text;
    } else {
      EXPECT_NE(found.end, JointEnd::Found) << text;
      exhausted += found.end == JointEnd::Exhausted;
    }
  }
  EXPECT_GT(with_plan, 300);
  EXPECT_GT(without_plan, 20);
  // The budget is ample for problems this small: every search without a plan runs out.
  EXPECT_EQ(exhausted, without_plan);
}

TEST(JointSearch, PlansCrowdedFleetsThatPassTheCheckerTheSameWayEveryTime) {
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    const std::string text = crowded_problem(seed, 6, 6, 8, 8, 60);
    const Problem problem = load(text);
    const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map);
    if (fleet.impossible) continue;
    const JointResult first = search_whole_fleet(fleet, uint64_t{1} << 16);
    const JointResult again = search_whole_fleet(fleet, uint64_t{1} << 16);
    EXPECT_EQ(first.end, again.end) << text;
    EXPECT_EQ(first.iterations, again.iterations) << text;
    EXPECT_EQ(first.paths, again.paths) << text;
    if (first.end == JointEnd::Found) {
      EXPECT_EQ(violation(problem, fleet, first.paths), "") << text;
    }
    if (first.end == JointEnd::Exhausted) {
      EXPECT_FALSE(joint_plan_exists(problem.map, problem.tasks)) << text;
    }
  }
}

struct KnotCase {
  const char* name;
  std::vector<AgentId> knot;  // the others keep the paths given
  size_t members;             // in the group that found the plan
  size_t gave_way;            // planned again alone after the group
};

// A corridor with a niche: robot 0 pushes its package from (1,1) to (1,5),
// past robot 1 (no package) standing on (1,3), which must step aside or
// walk ahead. Robot 2 walks along the top row from (0,2) into the niche's
// corner and back, a path the knot's robots must keep off when it is fixed.
TEST(KnotSearch, UntiesAKnotAmongFixedPathsAndMakesTheRobotsInItsWayGiveWay) {
  const std::string text = R"({"grid":[["#",".",".","#","#","#","#"],[".",".",".",".",".",".","."],)"
                           R"(["#","#","#","#","#","#","#"]],"tasks":[{"robot":[1,0],"package":[1,1],"goal":[1,5]},)"
                           R"({"robot":[1,3],"goal":[1,3]},{"robot":[0,2],"goal":[0,2]}]})";
  const Problem problem = load(text);
  const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map);
  ASSERT_FALSE(fleet.impossible);
  const int32_t width = fleet.grid.width;
  const KnotCase cases[] = {
      {"both in the knot", {0, 1}, 2, 0},
      {"the robot in the way gives way", {0}, 1, 1},
  };
  for (const KnotCase& c : cases) {
    std::vector<IndexPath> paths(3);
    paths[0] = {{1 * width + 0, 1 * width + 1}};
    paths[1] = {{1 * width + 3, 1 * width + 3}};
    paths[2] = {{2, 2}, {1, 1}, {2, 2}};
    JointScratch scratch = joint_scratch(fleet);
    const KnotBudget budget{.iterations = 1 << 12, .rounds = 4, .grow_by = 1, .expansions = 1 << 12};
    const KnotResult untied = untie_knot(fleet, goals_of(fleet), paths, c.knot, budget, scratch);
    ASSERT_TRUE(untied.solved) << c.name;
    EXPECT_EQ(untied.members, c.members) << c.name;
    EXPECT_EQ(untied.gave_way, c.gave_way) << c.name;
    EXPECT_EQ(paths[2], (IndexPath{{2, 2}, {1, 1}, {2, 2}})) << c.name;
    EXPECT_EQ(violation(problem, fleet, paths), "") << c.name;
  }
}

// Crowded fleets planned one robot after another, those with packages first,
// each among the paths of those before it: the robots that find no path form
// the knot, and whenever it comes apart every robot's path passes the checker.
TEST(KnotSearch, KnotsOfCrowdedFleetsComeApartIntoPlansThatPassTheChecker) {
  int knots = 0, untied = 0;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    const std::string text = crowded_problem(seed, 10, 10, 6, 24, 60, true);
    const Problem problem = load(text);
    const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map);
    if (fleet.impossible) continue;
    const std::vector<uint8_t> goals = goals_of(fleet);
    Reservations reservations = empty_reservations(grid_size(fleet.grid));
    TimedScratch timed;
    std::vector<IndexPath> paths(fleet.jobs.size());
    std::vector<AgentId> knot;
    for (const bool pushers : {true, false})
      for (size_t robot = 0; robot < fleet.jobs.size(); ++robot) {
        if ((fleet.jobs[robot].package != FLEET_NO_CELL) != pushers) continue;
        const SearchLimits limits{.expansions = 1 << 14, .keep_clear = &goals};
        TimedResult found = timed_search(fleet.grid, fleet.jobs[robot], reservations, limits, timed);
        if (found.end != SearchEnd::Found) {
          knot.push_back(static_cast<AgentId>(robot));
          continue;
        }
        reserve_path(reservations, static_cast<AgentId>(robot), found.path);
        paths[robot] = std::move(found.path);
      }
    if (knot.empty()) continue;
    ++knots;
    JointScratch scratch = joint_scratch(fleet);
    const KnotBudget budget{.iterations = 1 << 13,
                            .rounds = 8,
                            .grow_by = 4,
                            .fixings_per_configuration = 64,
                            .timeless = true,
                            .expansions = 1 << 14};
    const std::vector<IndexPath> before = paths;
    const KnotResult result = untie_knot(fleet, goals, paths, knot, budget, scratch);
    if (!result.solved) {
      EXPECT_EQ(paths, before) << text;
      continue;
    }
    ++untied;
    EXPECT_EQ(violation(problem, fleet, paths), "") << text;
  }
  // Many of these knots have no plan at all, or none without the robots
  // planned first moving too; what counts is that what comes apart is a plan.
  EXPECT_GT(knots, 10);
  EXPECT_GT(untied, 0);
}

}  // namespace
