/*
 * Sums over the robots the steps each needs with the grid to itself, so conflicts between them
 * never count; where no solo path is found, pushes plus walking distance stand in.
 */
#include <algorithm>

#include "fleet/fleet.h"
#include "fleet/fleet_problem.h"
#include "fleet/push_distance.h"

namespace {

// A robot's own search alone gives up after this many expansions and counts with the push distance bound instead.
constexpr uint64_t ALONE_CAP = uint64_t{1} << 20;

}  // namespace

std::optional<uint64_t> fleet_lower_bound(const TaskList& tasks, const CellMap& map,
                                          std::optional<std::chrono::steady_clock::time_point> deadline) {
  const Halt halt{.deadline = deadline};
  const FleetProblem problem = build_fleet_problem(tasks, map, halt);
  if (problem.halted) return std::nullopt;
  const Reservations nobody = empty_reservations(grid_size(problem.grid));
  TimedScratch scratch;
  uint64_t bound = 0;
  for (const RobotJob& job : problem.jobs) {
    ++bound;  // the start step
    if (job.package == FLEET_NO_CELL || job.package == job.goal || !job.distances) continue;
    const int32_t pushes = pushes_to_goal(*job.distances, problem.grid, job.package);
    if (pushes == FLEET_UNREACHABLE) continue;
    const TimedResult alone = timed_search(problem.grid, job, nobody, {.expansions = ALONE_CAP, .halt = halt}, scratch);
    // Checked before the result is used, so a search the deadline cut short yields no bound at
    // all.
    if (halt.due()) return std::nullopt;
    if (alone.end == SearchEnd::Found) {
      // The start step is already counted: a path of 6 entries adds 5 here.
      bound += alone.path.size() - 1;
    } else {
      // The robot need only get beside its package: 5 pushes at distance 4 add 5 + 3 = 8.
      bound +=
          static_cast<uint64_t>(pushes + std::max<int64_t>(0, manhattan(problem.grid, job.start, job.package) - 1));
    }
  }
  return bound;
}
