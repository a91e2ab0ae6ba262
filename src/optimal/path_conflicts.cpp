/*
 * Plays the paths forward one step at a time over a per-cell record of who stands where, and keeps
 * the first conflict of each pair it meets. Each step has two passes: the first claims cells and
 * reports those already claimed, the second looks up the previous step's claims to find bodies
 * trading places. The scratch carries over between calls, its growing stamp telling current claims
 * from old ones.
 */
#include "optimal/path_conflicts.h"

#include <algorithm>
#include <unordered_set>

namespace {

// A time past the end is clamped to the last step; the path needs at least one step, since size()
// - 1 wraps around on an empty one.
int32_t body_cell(const OptimalPath& path, int32_t time, int32_t body) {
  const OptimalStep& step = path[std::min(static_cast<size_t>(time), path.size() - 1)];
  return body == 0 ? step.robot : step.package;
}

}  // namespace

std::vector<PairConflict> find_pair_conflicts(const OptimalGrid& grid, const std::vector<const OptimalPath*>& paths,
                                              PairConflictScratch& scratch) {
  std::vector<PairConflict> found;
  const auto cells = static_cast<size_t>(grid.cells());
  if (scratch.holder_now.size() != cells) {
    scratch.holder_now.assign(cells, 0);
    scratch.holder_before.assign(cells, 0);
    scratch.stamp_now.assign(cells, 0);
    scratch.stamp_before.assign(cells, 0);
    scratch.stamp = 0;
  }
  int32_t horizon = 0;
  for (const OptimalPath* path : paths)
    if (path) horizon = std::max(horizon, static_cast<int32_t>(path->size()));
  std::unordered_set<uint64_t> met;
  auto record = [&](PairConflict conflict) {
    // Only the numbers are exchanged here, not the cells or the direction, so an edge conflict has
    // to arrive with its lower robot already first.
    if (conflict.first > conflict.second) std::swap(conflict.first, conflict.second);
    const uint64_t pair = (static_cast<uint64_t>(conflict.first) << 32) | static_cast<uint32_t>(conflict.second);
    if (met.insert(pair).second) found.push_back(conflict);
  };
  // After the longest path has ended nothing moves, so nothing new meets.
  for (int32_t time = 0; time < horizon; ++time) {
    if (scratch.stamp > UINT32_MAX - 4) {
      std::fill(scratch.stamp_now.begin(), scratch.stamp_now.end(), 0);
      std::fill(scratch.stamp_before.begin(), scratch.stamp_before.end(), 0);
      scratch.stamp = 0;
    }
    // The last step's claims become the previous ones without copying; the buffer taken over for
    // this step holds older stamps, so it needs no clearing.
    std::swap(scratch.holder_now, scratch.holder_before);
    std::swap(scratch.stamp_now, scratch.stamp_before);
    const uint32_t now = ++scratch.stamp;
    for (size_t robot = 0; robot < paths.size(); ++robot) {
      if (!paths[robot]) continue;
      const OptimalPath& path = *paths[robot];
      for (int32_t body = 0; body < 2; ++body) {
        const int32_t cell = body_cell(path, time, body);
        if (body == 1 && cell == body_cell(path, time, 0)) continue;
        const auto at = static_cast<size_t>(cell);
        if (scratch.stamp_now[at] == now) {
          const int32_t other = scratch.holder_now[at] / 2;
          if (other != static_cast<int32_t>(robot))
            record({other, static_cast<int32_t>(robot), time, false, cell, 0, OPTIMAL_NO_CELL});
          continue;
        }
        scratch.stamp_now[at] = now;
        // Robot 3's package is stored as 7, which gives back 7 / 2 = 3 and 7 % 2 = 1.
        scratch.holder_now[at] = static_cast<int32_t>(robot) * 2 + body;
      }
    }
    // The first step has no predecessor, and the previous buffers may still hold claims from an
    // earlier call.
    if (time == 0) continue;
    // A swap: a body moves from `from` to `to` while the body that stood on `to` moves to `from`.
    for (size_t robot = 0; robot < paths.size(); ++robot) {
      if (!paths[robot]) continue;
      const OptimalPath& path = *paths[robot];
      for (int32_t body = 0; body < 2; ++body) {
        const int32_t from = body_cell(path, time - 1, body), to = body_cell(path, time, body);
        if (from == to) continue;
        const auto target = static_cast<size_t>(to);
        if (scratch.stamp_before[target] != now - 1) continue;
        const int32_t other = scratch.holder_before[target] / 2, other_body = scratch.holder_before[target] % 2;
        if (other == static_cast<int32_t>(robot)) continue;
        const OptimalPath& other_path = *paths[static_cast<size_t>(other)];
        if (body_cell(other_path, time, other_body) != from) continue;
        // The search has no bound of its own, so each move in a path must lead to a direct
        // neighbour in the grid.
        int32_t direction = 0;
        while (grid.next[static_cast<size_t>(from)][static_cast<size_t>(direction)] != to) ++direction;
        PairConflict conflict{static_cast<int32_t>(robot), other, time, true, from, direction, to};
        // Turned round so that the lower robot comes first: robot 4 going from 10 to 11 against
        // robot 2 is stored as robot 2 leaving 11 for 10.
        if (other < static_cast<int32_t>(robot)) {
          int32_t back = 0;
          while (grid.next[static_cast<size_t>(to)][static_cast<size_t>(back)] != from) ++back;
          conflict = {other, static_cast<int32_t>(robot), time, true, to, back, from};
        }
        record(conflict);
      }
    }
  }
  return found;
}
