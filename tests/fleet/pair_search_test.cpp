// Two robots planned together: whatever paths the search finds pass the
// independent checker beside a third robot's path it kept off, a search that
// runs out of states is never contradicted by the exact planner, and the pair
// that no order of planning one at a time solves is solved.
#include <gtest/gtest.h>

#include "coordinator/coordinator.h"
#include "fleet/fleet.h"
#include "fleet/pair_search.h"
#include "fleet_checks.h"
#include "support/random_problems.h"

namespace {

constexpr uint64_t CAP = 1 << 18;

// The fleet problem of `problem` with state distances, or none when a quick check already proves it has no plan.
std::optional<FleetProblem> fleet_of(const Problem& problem) {
  FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map);
  if (fleet.impossible) return std::nullopt;
  add_state_distances(fleet);
  return fleet;
}

TEST(PairSearch, PathsPassTheCheckerAndRunningOutOfStatesMeansNoPlan) {
  int found = 0, none = 0, with_third = 0;
  for (uint64_t seed = 1; seed <= 4000; ++seed) {
    const std::string text = seed % 2 ? random_problem(seed) : dense_problem(seed);
    Problem problem = load(text);
    if (problem.tasks.size() < 2) continue;
    problem.tasks.resize(std::min<size_t>(problem.tasks.size(), 3));
    const auto fleet = fleet_of(problem);
    if (!fleet) continue;
    Reservations reservations = empty_reservations(grid_size(fleet->grid));
    IndexPath third;
    if (fleet->jobs.size() == 3) {
      // The third robot goes first, alone; the pair must keep off its path.
      TimedScratch scratch;
      const SearchLimits alone{.expansions = CAP};
      TimedResult planned = timed_search(fleet->grid, fleet->jobs[2], reservations, alone, scratch);
      if (planned.end != SearchEnd::Found) continue;
      third = std::move(planned.path);
      reserve_path(reservations, 2, third);
    }
    const std::vector<uint8_t> goals = goals_of(*fleet);
    const SearchLimits limits{.expansions = CAP, .keep_clear = &goals};
    const PairResult pair = pair_search(fleet->grid, fleet->jobs[0], fleet->jobs[1], reservations, limits);
    if (pair.end == SearchEnd::Found) {
      ++found;
      with_third += third.empty() ? 0 : 1;
      ASSERT_EQ(pair.first.size(), pair.second.size());
      std::vector<IndexPath> paths{pair.first, pair.second};
      if (!third.empty()) paths.push_back(third);
      if (starts_on_free_cells(problem)) {
        EXPECT_EQ(violation(problem, *fleet, paths), "") << text;
      }
    } else if (pair.end == SearchEnd::Exhausted && third.empty()) {
      ++none;
      EXPECT_FALSE(cbs_search(problem.tasks, problem.map)) << text;
    }
  }
  EXPECT_GE(found, 150);
  EXPECT_GE(none, 10);
  EXPECT_GT(with_third, 30);
}

// A pair that can never end (every cell is another's goal to keep clear of)
// beside a robot that waits for longer than the pair search's last time step:
// its states differ at every step up to there, and dropping those past it
// leaves the search without states, which proves nothing.
TEST(PairSearch, RunningPastTheLastTimeStepIsNoProof) {
  const Problem problem = load(R"({"grid":[[".",".","."]],"tasks":[
      {"robot":[0,0],"goal":[0,0]},{"robot":[0,1],"goal":[0,1]},{"robot":[0,2],"goal":[0,2]}]})");
  const auto fleet = fleet_of(problem);
  ASSERT_TRUE(fleet);
  Reservations reservations = empty_reservations(grid_size(fleet->grid));
  reserve_path(reservations, 2, IndexPath(70000, IndexStep{2, 2}));
  const std::vector<uint8_t> everywhere(static_cast<size_t>(grid_size(fleet->grid)), 1);
  const SearchLimits limits{.expansions = CAP, .keep_clear = &everywhere};
  const PairResult pair = pair_search(fleet->grid, fleet->jobs[0], fleet->jobs[1], reservations, limits);
  EXPECT_EQ(pair.end, SearchEnd::Capped);
  EXPECT_LT(pair.expansions, CAP);
}

TEST(PairSearch, SolvesAPairThatNeedsEachToMoveFirst) {
  // In a room of a room map, robot 12's package stands just under the door
  // that is its goal, and robot 9's package must pass through that door:
  // robot 12 must push its package aside first and bring it back after.
  const Problem problem = suite_robots("medium/room-32-32-4_r15_p100_s414.json", {9, 12});
  const auto fleet = fleet_of(problem);
  ASSERT_TRUE(fleet);
  const Reservations nobody = empty_reservations(grid_size(fleet->grid));
  const std::vector<uint8_t> goals = goals_of(*fleet);
  const SearchLimits limits{.expansions = CAP, .keep_clear = &goals};
  const PairResult pair = pair_search(fleet->grid, fleet->jobs[0], fleet->jobs[1], nobody, limits);
  ASSERT_EQ(pair.end, SearchEnd::Found);
  EXPECT_EQ(violation(problem, *fleet, {pair.first, pair.second}), "");
  // The fleet solver finds it too, by the same search.
  FleetOptions options;
  options.attempts = 20;
  const FleetAnswer answer = fleet_search(problem.tasks, problem.map, options);
  EXPECT_EQ(answer.outcome, FleetOutcome::Plan) << answer.reason;
}

}  // namespace
