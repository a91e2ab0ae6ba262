/*
 * Lays out a robot's (robot, package) states step by step up to a given cost, prunes them to those
 * on a path that ends there, and reduces each level to the cells and moves its states share. The
 * forward pass records successors as places on the next level, and the backward pass follows these
 * links to drop states that reach no allowed end. The two queries then read the summary alone. An
 * empty summary makes both answer false, so nothing counts as shared.
 */
#include "optimal/mdd.h"

#include <algorithm>
#include <utility>

namespace {

// Casting through uint32_t keeps a negative package from spreading its sign over the robot's half:
// (3, -1) becomes 0x00000003FFFFFFFF, and package_of gives -1 back.
uint64_t pair_key(int32_t robot, int32_t package) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(robot)) << 32) | static_cast<uint32_t>(package);
}
int32_t robot_of(uint64_t key) { return static_cast<int32_t>(key >> 32); }
int32_t package_of(uint64_t key) { return static_cast<int32_t>(key & 0xFFFFFFFFu); }

// Gives -1 when `to` is no neighbour of `from`, which the summary takes as a robot that made no
// move.
int32_t direction_of(const OptimalGrid& grid, int32_t from, int32_t to) {
  for (int32_t direction = 0; direction < 4; ++direction)
    if (grid.next[static_cast<size_t>(from)][static_cast<size_t>(direction)] == to) return direction;
  return -1;
}

// The states of one level by key -> their place on it: open addressing with
// linear probing, emptied for each level by a new stamp.
struct LevelIndex {
  struct Slot {
    uint64_t key = 0;
    int32_t place = 0;
    uint32_t stamp = 0;
  };
  std::vector<Slot> slots;
  uint32_t stamp = 0;

  // Room for `most` keys at half load at least.
  void reset(size_t most) {
    // The size stays a power of two because place_of masks with size - 1; 20 keys get 64 slots.
    size_t size = 16;
    while (size < most * 2) size *= 2;
    if (slots.size() < size) {
      slots.assign(size, Slot{});
      stamp = 0;
    }
    // Outdates every older entry without clearing it. New slots carry stamp 0, so the stamp must
    // be at least 1 before the first place_of.
    ++stamp;
  }
  // The place of `key`, set to `place` when the key is new; and whether it is.
  std::pair<int32_t, bool> place_of(uint64_t key, int32_t place) {
    const size_t mask = slots.size() - 1;
    // The low bits of the key are the package alone; the upper half of the product mixes in the
    // robot too.
    size_t at = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (slots[at].stamp == stamp) {
      if (slots[at].key == key) return {slots[at].place, false};
      at = (at + 1) & mask;
    }
    slots[at] = {key, place, stamp};
    return {place, true};
  }
};

}  // namespace

bool MddSummary::holds_cell(int32_t time, int32_t cell) const {
  if (levels.empty() || time < 0) return false;
  // Times past the end read the last level, since the robot rests there: with cost 3, time 9 reads
  // level 3.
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
  // Without a package the start state names the robot's own cell twice.
  const int32_t start_package = job.estimate ? job.package : job.start;
  std::vector<std::vector<uint64_t>> levels(static_cast<size_t>(cost) + 1);
  levels[0].push_back(pair_key(job.start, start_package));
  // Per level, each state's successors as places on the next level (from first[time][k] to first[time][k + 1]),
  // so that the backward pass reads them instead of making the moves again.
  std::vector<std::vector<int32_t>> first(static_cast<size_t>(cost) + 1), successors(static_cast<size_t>(cost) + 1);
  uint64_t states = 1;
  std::array<RobotMove, 5> moves;
  LevelIndex seen;
  for (int32_t time = 0; time < cost; ++time) {
    const std::vector<uint64_t>& level = levels[static_cast<size_t>(time)];
    std::vector<uint64_t>& next_level = levels[static_cast<size_t>(time) + 1];
    std::vector<int32_t>& starts = first[static_cast<size_t>(time)];
    std::vector<int32_t>& targets = successors[static_cast<size_t>(time)];
    // A state has at most five successors, so this bounds the new keys and leaves free slots that
    // end the probing.
    seen.reset(level.size() * 5);
    starts.reserve(level.size() + 1);
    for (const uint64_t key : level) {
      starts.push_back(static_cast<int32_t>(targets.size()));
      const int32_t count = robot_moves(grid, job, constraints, time, {robot_of(key), package_of(key)}, moves);
      for (int32_t k = 0; k < count; ++k) {
        const uint32_t estimate = job_estimate(grid, job, moves[k].robot, moves[k].package);
        // With cost 7 at time 3, an estimate of 3 is kept (3 + 1 + 3 = 7) and one of 4 is dropped.
        // The sum is taken in 64 bits so that a large estimate cannot wrap.
        if (estimate == OPTIMAL_UNREACHABLE || time + 1 + static_cast<int64_t>(estimate) > cost) continue;
        const uint64_t next = pair_key(moves[k].robot, moves[k].package);
        const auto [place, fresh] = seen.place_of(next, static_cast<int32_t>(next_level.size()));
        if (fresh) next_level.push_back(next);
        targets.push_back(place);
      }
    }
    // Closes the last state's range: two states with 2 and 3 successors give 0, 2, 5.
    starts.push_back(static_cast<int32_t>(targets.size()));
    states += next_level.size();
    // Counted after a whole level, with the summary still empty, which tells giving up apart from
    // the halted case below.
    if (states > most_states) return summary;
    if (halted && halted()) return std::nullopt;
  }
  // Backwards: keep the states from which a cheapest path goes on. Flags are by place before
  // the level is compacted, as the places of the level before point there.
  auto compact = [](std::vector<uint64_t>& level, const std::vector<uint8_t>& flags) {
    size_t write = 0;
    for (size_t k = 0; k < level.size(); ++k)
      if (flags[k]) level[write++] = level[k];
    level.resize(write);
  };
  std::vector<uint8_t> kept, kept_later;
  for (const uint64_t key : levels[static_cast<size_t>(cost)])
    kept_later.push_back(job_ends_at(job, constraints, cost, robot_of(key), package_of(key)) ? 1 : 0);
  compact(levels[static_cast<size_t>(cost)], kept_later);
  for (int32_t time = cost - 1; time >= 0; --time) {
    std::vector<uint64_t>& level = levels[static_cast<size_t>(time)];
    const std::vector<int32_t>& starts = first[static_cast<size_t>(time)];
    const std::vector<int32_t>& targets = successors[static_cast<size_t>(time)];
    kept.assign(level.size(), 0);
    for (size_t k = 0; k < level.size(); ++k)
      for (int32_t edge = starts[k]; edge < starts[k + 1] && !kept[k]; ++edge)
        if (kept_later[static_cast<size_t>(targets[static_cast<size_t>(edge)])]) kept[k] = 1;
    compact(level, kept);
    kept_later.swap(kept);
  }
  // Each kept state has a kept predecessor, so an empty level 0 means no path of this cost, and
  // otherwise no level is empty and level[0] below exists.
  if (levels[0].empty()) return summary;
  summary.levels.resize(levels.size());
  for (size_t time = 0; time < levels.size(); ++time) {
    const std::vector<uint64_t>& level = levels[time];
    MddLevel& out = summary.levels[time];
    // The cells of the first state that every other state holds too.
    std::array<int32_t, 2> common = {robot_of(level[0]), package_of(level[0])};
    if (common[1] == common[0]) common[1] = OPTIMAL_NO_CELL;
    // Either body may hold the cell: states (4, 5) and (5, 6) leave only cell 5.
    for (const uint64_t key : level)
      for (int32_t& cell : common)
        if (cell != robot_of(key) && cell != package_of(key)) cell = OPTIMAL_NO_CELL;
    out.cells = common;
    // With a single state on both levels, every path makes the same move between them.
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
