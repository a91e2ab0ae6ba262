// The fleet solver against an exhaustive search on small problems: every
// plan it gives passes the checker, it answers "impossible" only where no
// joint plan exists, and on dense problems of up to six robots it plans
// every one that has a plan. It is not complete, so on the tiniest problems
// how often a problem with a plan goes unplanned is counted, not demanded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fleet/fleet.h"
#include "fleet_checks.h"
#include "joint_plan.h"
#include "support/random_problems.h"

namespace {

std::string cell_json(int row, int column) {
  std::string text = "[";
  text.append(std::to_string(row)).append(",").append(std::to_string(column)).append("]");
  return text;
}

// At most 3 x 4 cells and 1 to 3 robots, most of them with a package, every
// body on a free cell of its own; a goal is now and then blocked or another's.
std::string tiny_problem(uint64_t seed) {
  SplitMix64 random{seed};
  const int height = 1 + draw(random, 3), width = 2 + draw(random, 3);
  std::vector<int> open;
  std::string text = "{\"grid\":[";
  for (int row = 0; row < height; ++row) {
    text += row ? ",[" : "[";
    for (int column = 0; column < width; ++column) {
      const bool blocked = chance(random, 15);
      if (!blocked) open.push_back(row * width + column);
      text += column ? ",\"" : "\"";
      text += blocked ? "#" : ".";
      text += "\"";
    }
    text += "]";
  }
  text += "],\"tasks\":[";
  for (size_t i = open.size(); i > 1; --i) std::swap(open[i - 1], open[random.next() % i]);
  const auto any_cell = [&] { return cell_json(draw(random, height), draw(random, width)); };
  const auto open_cell = [&](size_t at) { return cell_json(open[at] / width, open[at] % width); };
  size_t next = 0;
  const int robots = 1 + draw(random, 3);
  for (int robot = 0; robot < robots && next < open.size(); ++robot) {
    if (robot) text += ",";
    text += "{\"robot\":" + open_cell(next++);
    const bool pushes = next < open.size() && chance(random, 75);
    if (pushes) text += ",\"package\":" + open_cell(next++);
    const size_t goal = static_cast<size_t>(draw(random, static_cast<int>(open.size())));
    text += ",\"goal\":" + (chance(random, 10) ? any_cell() : open_cell(goal)) + "}";
  }
  text += "]}";
  return text;
}

TEST(FleetAgainstExhaustiveSearch, PlansPassTheCheckerAndImpossibleMeansNoJointPlan) {
  int with_plan = 0, planned = 0, proven = 0, without_plan = 0;
  for (uint64_t seed = 1; seed <= 6000; ++seed) {
    const std::string text = tiny_problem(seed);
    const Problem problem = load(text);
    FleetOptions options;
    options.seed = seed;
    options.attempts = 12;
    const FleetAnswer answer = fleet_search(problem.tasks, problem.map, options);
    const bool exists = joint_plan_exists(problem.map, problem.tasks);
    with_plan += exists;
    without_plan += !exists;
    if (answer.outcome == FleetOutcome::Plan) {
      ++planned;
      EXPECT_TRUE(exists) << text;
      EXPECT_EQ(violation(problem, *answer.paths), "") << text;
    } else if (answer.outcome == FleetOutcome::Impossible) {
      ++proven;
      EXPECT_FALSE(exists) << text << "\n" << answer.reason;
    } else {
      EXPECT_EQ(answer.outcome, FleetOutcome::AttemptsSpent) << text;
    }
  }
  // Both kinds of problem come up often; on problems this small nearly every
  // plan is found (all of them when this was written) and most of the problems without one are proven so.
  RecordProperty("planned", planned);
  RecordProperty("with_plan", with_plan);
  RecordProperty("proven", proven);
  RecordProperty("without_plan", without_plan);
  EXPECT_GT(with_plan, 1000);
  EXPECT_GT(without_plan, 1000);
  EXPECT_GE(planned * 100, with_plan * 95) << planned << " of " << with_plan << " problems with a plan planned";
  EXPECT_GE(proven * 100, without_plan * 80) << proven << " of " << without_plan << " problems without a plan proven";
}

// Dense problems small enough for the exhaustive search (up to six robots,
// 2^18 joint states): wherever it finds a plan, the fleet finds one too
// within its orders, and the checker accepts it.
TEST(FleetAgainstExhaustiveSearch, EveryDenseProblemWithAJointPlanIsPlanned) {
  int with_plan = 0;
  for (uint64_t seed = 1; seed <= 3000; ++seed) {
    const std::string text = dense_problem(seed);
    const Problem problem = load(text);
    if (problem.tasks.size() > 6 || joint_states(problem.map, problem.tasks) > (uint64_t{1} << 18)) continue;
    if (!joint_plan_exists(problem.map, problem.tasks)) continue;
    ++with_plan;
    FleetOptions options;
    options.seed = seed;
    options.attempts = 200;
    const FleetAnswer answer = fleet_search(problem.tasks, problem.map, options);
    ASSERT_EQ(answer.outcome, FleetOutcome::Plan) << text << "\n" << answer.reason;
    EXPECT_EQ(violation(problem, *answer.paths), "") << text;
  }
  EXPECT_GT(with_plan, 400);
}

}  // namespace
