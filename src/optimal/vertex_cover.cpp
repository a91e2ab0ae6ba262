#include "optimal/vertex_cover.h"

#include <algorithm>
#include <bit>
#include <map>

namespace {

int32_t greedy_matching(const std::vector<std::pair<int32_t, int32_t>>& edges) {
  std::vector<int32_t> used;
  int32_t matched = 0;
  for (const auto& [a, b] : edges) {
    if (std::find(used.begin(), used.end(), a) != used.end() || std::find(used.begin(), used.end(), b) != used.end())
      continue;
    used.push_back(a);
    used.push_back(b);
    ++matched;
  }
  return matched;
}

struct Cover {
  std::vector<uint64_t> adjacent;  // per vertex: its neighbours
  uint64_t steps_left = 0;
  bool gave_up = false;

  // The smallest cover of the edges among `alive` vertices, no larger than `limit`; limit + 1 when none is.
  int32_t smallest(uint64_t alive, int32_t limit) {
    if (steps_left-- == 0) {
      gave_up = true;
      return 0;
    }
    int32_t pick = -1;
    int32_t degree = 0;
    for (uint64_t rest = alive; rest; rest &= rest - 1) {
      const int32_t vertex = std::countr_zero(rest);
      const int32_t own = std::popcount(adjacent[static_cast<size_t>(vertex)] & alive);
      if (own > degree) {
        degree = own;
        pick = vertex;
      }
    }
    if (pick < 0) return 0;
    if (limit <= 0) return limit + 1;
    // Either `pick` is in the cover, or all its neighbours are.
    const uint64_t without = alive & ~(uint64_t{1} << pick);
    const int32_t with_pick = 1 + smallest(without, limit - 1);
    const uint64_t neighbours = adjacent[static_cast<size_t>(pick)] & alive;
    const int32_t count = std::popcount(neighbours);
    int32_t best = std::min(with_pick, limit + 1);
    if (count < best) best = std::min(best, count + smallest(without & ~neighbours, best - 1 - count));
    return best;
  }
};

}  // namespace

int32_t vertex_cover_bound(const std::vector<std::pair<int32_t, int32_t>>& edges, uint64_t most_steps) {
  if (edges.empty()) return 0;
  std::map<int32_t, int32_t> number;
  for (const auto& [a, b] : edges) {
    number.try_emplace(a, static_cast<int32_t>(number.size()));
    number.try_emplace(b, static_cast<int32_t>(number.size()));
  }
  if (number.size() > 64) return greedy_matching(edges);
  Cover cover{std::vector<uint64_t>(number.size(), 0), most_steps, false};
  for (const auto& [a, b] : edges) {
    cover.adjacent[static_cast<size_t>(number[a])] |= uint64_t{1} << number[b];
    cover.adjacent[static_cast<size_t>(number[b])] |= uint64_t{1} << number[a];
  }
  const uint64_t all = number.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << number.size()) - 1;
  const int32_t exact = cover.smallest(all, static_cast<int32_t>(number.size()));
  return cover.gave_up ? greedy_matching(edges) : exact;
}
