#include "optimal/mdd.h"

#include <algorithm>
#include <unordered_set>

namespace {

uint64_t pair_key(int32_t robot, int32_t package) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(robot)) << 32) | static_cast<uint32_t>(package);
}
int32_t robot_of(uint64_t key) { return static_cast<int32_t>(key >> 32); }
int32_t package_of(uint64_t key) { return static_cast<int32_t>(key & 0xFFFFFFFFu); }

int32_t direction_of(const OptimalGrid& grid, int32_t from, int32_t to) {
  for (int32_t direction = 0; direction < 4; ++direction)
    if (grid.next[static_cast<size_t>(from)][static_cast<size_t>(direction)] == to) return direction;
  return -1;
}

}  // namespace

bool MddSummary::holds_cell(int32_t time, int32_t cell) const {
  if (levels.empty() || time < 0) return false;
  const MddLevel& level = levels[std::min(static_cast<size_t>(time), levels.size() - 1)];
  return level.cells[0] == cell || level.cells[1] == cell;
}

bool MddSummary::makes_move(int32_t time, int32_t from, int32_t direction) const {
  if (levels.empty() || time <= 0 || static_cast<size_t>(time) >= levels.size()) return false;
  for (const auto& move : levels[static_cast<size_t>(time)].moves)
    if (move[0] == from && move[1] == direction) return true;
  return false;
}

std::optional<MddSummary> summarize_cheapest_paths(const OptimalGrid& grid, const OptimalJob& job,
                                                   const ConstraintTable& constraints, int32_t cost,
                                                   uint64_t most_states, const std::function<bool()>& halted) {
  MddSummary summary;
  const int32_t start_package = job.estimate ? job.package : job.start;
  std::vector<std::vector<uint64_t>> levels(static_cast<size_t>(cost) + 1);
  levels[0].push_back(pair_key(job.start, start_package));
  uint64_t states = 1;
  std::array<RobotMove, 5> moves;
  std::unordered_set<uint64_t> seen;
  for (int32_t time = 0; time < cost; ++time) {
    seen.clear();
    for (const uint64_t key : levels[static_cast<size_t>(time)]) {
      const int32_t count = robot_moves(grid, job, constraints, time, {robot_of(key), package_of(key)}, moves);
      for (int32_t k = 0; k < count; ++k) {
        const uint32_t estimate = job_estimate(grid, job, moves[k].robot, moves[k].package);
        if (estimate == OPTIMAL_UNREACHABLE || time + 1 + static_cast<int64_t>(estimate) > cost) continue;
        const uint64_t next = pair_key(moves[k].robot, moves[k].package);
        if (seen.insert(next).second) levels[static_cast<size_t>(time) + 1].push_back(next);
      }
    }
    states += levels[static_cast<size_t>(time) + 1].size();
    if (states > most_states) return summary;
    if (halted && halted()) return std::nullopt;
  }
  // Backwards: keep the states from which a cheapest path goes on.
  std::vector<uint64_t>& last = levels[static_cast<size_t>(cost)];
  std::erase_if(last, [&](uint64_t key) { return !job_ends_at(job, constraints, cost, robot_of(key), package_of(key)); });
  for (int32_t time = cost - 1; time >= 0; --time) {
    const std::unordered_set<uint64_t> later(levels[static_cast<size_t>(time) + 1].begin(),
                                             levels[static_cast<size_t>(time) + 1].end());
    std::erase_if(levels[static_cast<size_t>(time)], [&](uint64_t key) {
      const int32_t count = robot_moves(grid, job, constraints, time, {robot_of(key), package_of(key)}, moves);
      for (int32_t k = 0; k < count; ++k)
        if (later.count(pair_key(moves[k].robot, moves[k].package))) return false;
      return true;
    });
  }
  if (levels[0].empty()) return summary;
  summary.levels.resize(levels.size());
  for (size_t time = 0; time < levels.size(); ++time) {
    const std::vector<uint64_t>& level = levels[time];
    MddLevel& out = summary.levels[time];
    // The cells of the first state that every other state holds too.
    std::array<int32_t, 2> common = {robot_of(level[0]), package_of(level[0])};
    if (common[1] == common[0]) common[1] = OPTIMAL_NO_CELL;
    for (const uint64_t key : level)
      for (int32_t& cell : common)
        if (cell != robot_of(key) && cell != package_of(key)) cell = OPTIMAL_NO_CELL;
    out.cells = common;
    if (time > 0 && level.size() == 1 && levels[time - 1].size() == 1) {
      const uint64_t before = levels[time - 1][0], after = level[0];
      const int32_t robot_direction = direction_of(grid, robot_of(before), robot_of(after));
      if (robot_direction >= 0) out.moves[0] = {robot_of(before), robot_direction};
      if (job.estimate && package_of(before) != package_of(after))
        out.moves[1] = {package_of(before), direction_of(grid, package_of(before), package_of(after))};
    }
  }
  return summary;
}
