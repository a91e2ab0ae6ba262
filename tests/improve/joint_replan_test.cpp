// The joint search of two robots among the others: its paths pass the
// independent checker, cost no more than asked, leave the reservations as
// they were, and on tiny two-robot problems reach the optimum that an
// exhaustive search finds, also where the fleet's first plan does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fleet/fleet.h"
#include "fleet/fleet_checks.h"
#include "improve/joint_replan.h"
#include "improve/plan_state.h"
#include "joint_optimum.h"
#include "support/random_problems.h"

namespace {

constexpr uint64_t MOST_OPTIMUM_STATES = uint64_t{1} << 16;

struct Released {
  ImproveState state;
  uint64_t lengths = 0;  // of the first plan
};

// The fleet's first plan, both robots' paths taken out of the reservations.
std::optional<Released> released(const Problem& problem) {
  // A few orders: a problem whose first plan takes more is left out.
  FleetOptions options;
  options.attempts = 20;
  const FleetAnswer first = fleet_search(problem.tasks, problem.map, options);
  if (!first.paths) return std::nullopt;
  auto state = start_state(problem.tasks, problem.map, *first.paths, Halt{});
  if (!state) return std::nullopt;
  Released out{std::move(*state), 0};
  for (const IndexPath& path : out.state.paths) {
    release_path(out.state.reservations, path);
    out.lengths += path.size();
  }
  return out;
}

bool same_reservations(const Reservations& a, const Reservations& b) {
  return a.claims.used == b.claims.used && a.near_claims == b.near_claims && a.parked_since == b.parked_since &&
         a.last_claim == b.last_claim;
}

// Tiny problems of two and three robots, all replanned together: the
// search may give up, being small, but only on a few of them.
struct Case {
  size_t robots;
  int compared;         // problems compared, from the first seeds that give as many robots
  int optimal_percent;  // of those, at least this share reach the optimum
};
constexpr Case CASES[] = {{2, 150, 90}, {3, 80, 80}};

TEST(JointReplan, ReachesTheOptimumOfTinyGroupsAndNoLessThanAsked) {
  for (const Case& each : CASES) {
    std::vector<AgentId> robots;
    for (size_t robot = 0; robot < each.robots; ++robot) robots.push_back(static_cast<AgentId>(robot));
    int compared = 0, optimal = 0, below_first = 0;
    for (uint64_t seed = 1; seed <= 8000 && compared < each.compared; ++seed) {
      const std::string text = seed % 2 ? random_problem(seed) : dense_problem(seed);
      const Problem problem = load(text);
      if (problem.tasks.size() != each.robots || !starts_on_free_cells(problem) ||
          joint_states(problem.map, problem.tasks) > (1u << 20))
        continue;
      const auto optimum = joint_optimum(problem.map, problem.tasks, MOST_OPTIMUM_STATES);
      if (!optimum) continue;
      auto start = released(problem);
      if (!start) continue;
      ImproveState& state = start->state;
      const Reservations before = state.reservations;
      // As much as the first plan costs: there is always a plan within that.
      const auto found = replan_together(state, robots, start->lengths, Halt{});
      EXPECT_TRUE(same_reservations(state.reservations, before)) << text;
      ++compared;
      if (*optimum < start->lengths) ++below_first;
      // Asked for less than the optimum, it finds nothing.
      EXPECT_FALSE(replan_together(state, robots, *optimum - 1, Halt{})) << text;
      if (!found) continue;
      const std::vector<IndexPath>& paths = *found;
      ASSERT_EQ(paths.size(), each.robots);
      EXPECT_EQ(violation(problem, state.problem, paths), "") << text;
      uint64_t lengths = 0;
      for (const IndexPath& path : paths) lengths += path.size();
      EXPECT_LE(lengths, start->lengths) << text;
      EXPECT_GE(lengths, *optimum) << text;
      if (lengths == *optimum) ++optimal;
    }
    EXPECT_EQ(compared, each.compared) << each.robots;
    EXPECT_GE(optimal * 100, compared * each.optimal_percent) << optimal << " of " << compared << ", " << each.robots;
    EXPECT_GT(below_first, 0) << each.robots;
  }
}

}  // namespace
