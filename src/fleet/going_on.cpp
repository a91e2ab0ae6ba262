/*
 * Takes the robots of a group one by one from where their joint paths leave them to paths of their
 * own, against the shared table `around`. Each robot's joint steps are claimed first; on its turn
 * they come out, a timed search goes on from the last joint step or an earlier one, and the whole
 * path goes in for the robots after it. Claims are all taken out at the end, and paths are
 * returned only when no robot failed.
 */
#include "fleet/going_on.h"

#include <algorithm>

namespace {

// Adds or takes out one claim per body and step. A robot without a package has its own cell in
// both fields and is claimed once. Taking out needs the very path that was added.
void hold_steps(Reservations& around, AgentId robot, const IndexPath& path, bool hold) {
  for (size_t t = 0; t < path.size(); ++t) {
    const auto time = static_cast<int32_t>(t);
    const IndexStep step = path[t];
    const int bodies = step.package == step.robot ? 1 : 2;
    for (const int32_t cell : {step.robot, step.package}) {
      if (hold) reserve_step(around, robot, time, cell);
      else release_step(around, time, cell);
      if (bodies == 1) break;
    }
  }
}

}  // namespace

GoingOn go_on_alone(const FleetProblem& problem, const std::vector<uint8_t>& goals, Reservations& around,
                    const std::vector<AgentId>& robots, const std::vector<IndexPath>& joint, uint64_t expansions,
                    const Halt& halt, TimedScratch& scratch) {
  GoingOn result;
  if (robots.empty()) {
    result.paths = std::vector<IndexPath>{};
    return result;
  }
  const auto last = static_cast<int32_t>(joint.front().size()) - 1;
  // Until its turn, a robot's joint steps are passing claims: the others keep
  // off them, and no one rests on its cells on the strength of its absence.
  for (size_t k = 0; k < robots.size(); ++k) hold_steps(around, robots[k], joint[k], true);
  std::vector<uint8_t> waiting(static_cast<size_t>(grid_size(problem.grid)), 0);
  const auto mark = [&](size_t k, int change) {
    const IndexStep at = joint[k].back();
    waiting[static_cast<size_t>(at.robot)] = static_cast<uint8_t>(waiting[static_cast<size_t>(at.robot)] + change);
    if (at.package != at.robot)
      waiting[static_cast<size_t>(at.package)] =
          static_cast<uint8_t>(waiting[static_cast<size_t>(at.package)] + change);
  };
  std::vector<size_t> order;
  for (const bool pushers : {true, false})
    for (size_t k = 0; k < robots.size(); ++k)
      if ((problem.jobs[static_cast<size_t>(robots[k])].package != FLEET_NO_CELL) == pushers) order.push_back(k);
  for (const size_t k : order) mark(k, +1);
  std::vector<IndexPath> whole(robots.size());
  std::vector<uint8_t> planned(robots.size(), 0);
  for (const size_t k : order) {
    // The robot must not keep off its own cells, and timed_search is not told which robot it
    // plans, so its own claims would turn it away like another's.
    mark(k, -1);
    hold_steps(around, robots[k], joint[k], false);
    // From the search's last step first; where the robot stands hemmed in
    // there, from earlier steps of its joint path, back to its start.
    TimedResult found;
    int32_t from = last;
    // With `last` = 2 the cuts are 2, 1, 1, 0, 0; the repeats are skipped, so steps 2, 1 and 0 are
    // tried.
    for (const int32_t cut : {last, last * 3 / 4, last / 2, last / 4, 0}) {
      if (cut != last && cut >= from) continue;
      from = cut;
      RobotJob job = problem.jobs[static_cast<size_t>(robots[k])];
      job.start = joint[k][static_cast<size_t>(cut)].robot;
      if (job.package != FLEET_NO_CELL) job.package = joint[k][static_cast<size_t>(cut)].package;
      SearchLimits limits{.expansions = expansions,
                          .halt = halt,
                          .avoid = cut == last ? &waiting : nullptr,
                          .keep_clear = &goals,
                          .start_time = cut};
      found = timed_search(problem.grid, job, around, limits, scratch);
      result.expansions += found.expansions;
      // Keeping off the waiting robots is only a preference, so the same step is tried again
      // without it before going further back.
      if (cut == last && (found.end == SearchEnd::Exhausted || found.end == SearchEnd::Capped)) {
        limits.avoid = nullptr;
        found = timed_search(problem.grid, job, around, limits, scratch);
        result.expansions += found.expansions;
      }
      if (found.end == SearchEnd::Found || found.end == SearchEnd::Halted) break;
    }
    if (found.end != SearchEnd::Found) {
      result.failed.push_back(robots[k]);
      hold_steps(around, robots[k], joint[k], true);
      if (found.end == SearchEnd::Halted) break;
      continue;
    }
    // Step `from` is left to the found path, so that an index in `whole` is still a time step.
    whole[k].assign(joint[k].begin(), joint[k].begin() + from);
    whole[k].insert(whole[k].end(), found.path.begin(), found.path.end());
    reserve_path(around, robots[k], whole[k]);
    planned[k] = 1;
  }
  // After a halt the robots not reached still hold their joint steps, so `planned` tells which
  // claims to take out.
  for (size_t k = 0; k < robots.size(); ++k) {
    if (planned[k]) release_path(around, whole[k]);
    else hold_steps(around, robots[k], joint[k], false);
  }
  std::sort(result.failed.begin(), result.failed.end());
  if (result.failed.empty() && std::all_of(planned.begin(), planned.end(), [](uint8_t p) { return p != 0; }))
    result.paths = std::move(whole);
  return result;
}
