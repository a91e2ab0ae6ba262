// A robot's search that goes on from a later step: its path's first entry
// stands at that step, it keeps off the claims of the steps after it, and
// the path with the robot waiting on its start before it passes the checker.
#include <gtest/gtest.h>

#include <vector>

#include "fleet/fleet_problem.h"
#include "fleet/timed_search.h"
#include "fleet_checks.h"

namespace {

// Robot 0 pushes its package from (0,1) onto (0,3); robot 1 stands on (0,2)
// up to step 5 and then rests below it on (1,2) for good.
constexpr const char* ROW = R"({"grid":[[".",".",".",".","."],["#","#",".","#","#"]],)"
                            R"("tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,3]},{"robot":[0,2],"goal":[0,2]}]})";

TEST(TimedSearch, GoesOnFromALaterStepAmongTheClaimsAfterIt) {
  const Problem problem = load(ROW);
  const FleetProblem fleet = build_fleet_problem(problem.tasks, problem.map);
  ASSERT_FALSE(fleet.impossible);
  const int32_t width = fleet.grid.width;
  const int32_t below = 1 * width + 2, above = 2;
  IndexPath other(6, {above, above});
  other.push_back({below, below});
  Reservations around = empty_reservations(grid_size(fleet.grid));
  reserve_path(around, 1, other);
  TimedScratch scratch;
  struct Case {
    int32_t start_time;
    size_t entries;  // (0,2) is free from step 6 on, so the package is home at step 7 at the earliest
  };
  for (const Case c : {Case{0, 8}, Case{3, 5}, Case{6, 3}, Case{9, 3}}) {
    const SearchLimits limits{.expansions = 1 << 12, .start_time = c.start_time};
    const TimedResult found = timed_search(fleet.grid, fleet.jobs[0], around, limits, scratch);
    ASSERT_EQ(found.end, SearchEnd::Found) << c.start_time;
    ASSERT_EQ(found.path.size(), c.entries) << c.start_time;
    EXPECT_EQ(found.path.front(), (IndexStep{0, 1})) << c.start_time;
    IndexPath whole(static_cast<size_t>(c.start_time), found.path.front());
    whole.insert(whole.end(), found.path.begin(), found.path.end());
    EXPECT_EQ(violation(problem, fleet, {whole, other}), "") << c.start_time;
  }
}

}  // namespace
