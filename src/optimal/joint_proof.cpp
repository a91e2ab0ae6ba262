/*
 * Searches breadth first over whole positions of all robots and packages, each packed into one
 * 64-bit number that serves both the queue and the set of seen positions. A position is unpacked,
 * tested for being finished, and expanded by combining the robots' own moves one robot at a time.
 * Only the verdict comes out, so no parents are kept.
 */
#include "optimal/joint_proof.h"

#include <unordered_set>

namespace {

struct JointSearch {
  const OptimalGrid& grid;
  const std::vector<OptimalJob>& jobs;
  uint64_t cells;
  ConstraintTable none;

  // Digits in base `cells`, with none for a missing package: with 10 cells, a robot on 3 pushing a
  // package on 4 and a lone robot on 7 give 347.
  uint64_t key(const std::vector<OptimalStep>& at) const {
    uint64_t packed = 0;
    for (size_t robot = 0; robot < jobs.size(); ++robot) {
      packed = packed * cells + static_cast<uint64_t>(at[robot].robot);
      if (jobs[robot].estimate) packed = packed * cells + static_cast<uint64_t>(at[robot].package);
    }
    return packed;
  }
  // Must mirror key(): digits come off last robot first, package before robot, so 347 yields 7, 4,
  // 3.
  std::vector<OptimalStep> unpack(uint64_t packed) const {
    std::vector<OptimalStep> at(jobs.size());
    for (size_t robot = jobs.size(); robot-- > 0;) {
      if (jobs[robot].estimate) {
        at[robot].package = static_cast<int32_t>(packed % cells);
        packed /= cells;
      }
      at[robot].robot = static_cast<int32_t>(packed % cells);
      packed /= cells;
      // A lone robot's package repeats its own cell, so meets() can compare two bodies for every
      // robot.
      if (!jobs[robot].estimate) at[robot].package = at[robot].robot;
    }
    return at;
  }
  bool done(const std::vector<OptimalStep>& at) const {
    for (size_t robot = 0; robot < jobs.size(); ++robot)
      if (jobs[robot].estimate && at[robot].package != jobs[robot].estimate->goal) return false;
    return true;
  }
  // Whether robot `robot`'s move meets a robot before it, all moving from `before` to `after`.
  static bool meets(size_t robot, const std::vector<OptimalStep>& before, const std::vector<OptimalStep>& after) {
    const int32_t mine[2] = {after[robot].robot, after[robot].package};
    const int32_t was[2] = {before[robot].robot, before[robot].package};
    for (size_t other = 0; other < robot; ++other) {
      const int32_t theirs[2] = {after[other].robot, after[other].package};
      const int32_t had[2] = {before[other].robot, before[other].package};
      for (int32_t a = 0; a < 2; ++a)
        for (int32_t b = 0; b < 2; ++b) {
          if (mine[a] == theirs[b]) return true;
          // A swap: one body goes from 5 to 6 while the other goes from 6 to 5.
          if (was[a] != mine[a] && mine[a] == had[b] && theirs[b] == was[a]) return true;
        }
    }
    return false;
  }
};

}  // namespace

JointVerdict joint_reachability(const OptimalGrid& grid, const std::vector<OptimalJob>& jobs, uint64_t most_states,
                                uint64_t most_work, const std::function<bool()>& halted) {
  JointSearch search{grid, jobs, static_cast<uint64_t>(grid.cells()), {}};
  // The packed positions must fit 64 bits.
  double positions = 1;
  // Multiplied as doubles because an integer product could wrap; the limit lies just under 2^64.
  for (const OptimalJob& job : jobs) positions *= job.estimate ? double(search.cells) * double(search.cells) : double(search.cells);
  if (positions >= 1.8e19) return JointVerdict::TooBig;
  uint64_t work = 0;
  std::vector<OptimalStep> start(jobs.size());
  for (size_t robot = 0; robot < jobs.size(); ++robot)
    start[robot] = {jobs[robot].start, jobs[robot].estimate ? jobs[robot].package : jobs[robot].start};
  std::unordered_set<uint64_t> seen{search.key(start)};
  std::vector<uint64_t> queue{search.key(start)};
  std::vector<OptimalStep> after(jobs.size());
  std::vector<std::array<RobotMove, 5>> moves(jobs.size());
  std::vector<int32_t> counts(jobs.size()), chosen(jobs.size());
  // Indexed because the queue grows, and may reallocate, during the loop.
  for (size_t head = 0; head < queue.size(); ++head) {
    if ((head & 255) == 255 && halted && halted()) return JointVerdict::Halted;
    const std::vector<OptimalStep> at = search.unpack(queue[head]);
    if (search.done(at)) return JointVerdict::Plan;
    for (size_t robot = 0; robot < jobs.size(); ++robot)
      counts[robot] = robot_moves(grid, jobs[robot], search.none, 0, at[robot], moves[robot]);
    // Every combination of the robots' own moves, robot by robot, dropping those that meet.
    size_t robot = 0;
    chosen.assign(jobs.size(), -1);
    while (true) {
      // Moves exhausted: reset this robot's choice and step back to the one before. With no jobs,
      // done() has already returned.
      if (++chosen[robot] >= counts[robot]) {
        chosen[robot] = -1;
        if (robot == 0) break;
        --robot;
        continue;
      }
      // Counts partial combinations too, including those dropped next.
      if (++work > most_work) return JointVerdict::TooBig;
      after[robot] = {moves[robot][static_cast<size_t>(chosen[robot])].robot, moves[robot][static_cast<size_t>(chosen[robot])].package};
      // Later robots' entries in `after` are stale here, so only earlier ones are compared; one
      // meeting prunes every combination built on it.
      if (JointSearch::meets(robot, at, after)) continue;
      if (robot + 1 < jobs.size()) {
        ++robot;
        continue;
      }
      const uint64_t next = search.key(after);
      if (seen.insert(next).second) queue.push_back(next);
      if (seen.size() > most_states) return JointVerdict::TooBig;
    }
  }
  return JointVerdict::NoPlan;
}
