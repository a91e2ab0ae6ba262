/*
 * Sums the extras of pairs that share no robot, taking the largest first and passing over a pair
 * once either of its robots is used.
 */
#include "optimal/pair_bound.h"

#include <algorithm>
#include <tuple>

int64_t disjoint_pairs_bound(std::vector<PairExtra> pairs, size_t robots) {
  std::sort(pairs.begin(), pairs.end(), [](const PairExtra& a, const PairExtra& b) {
    return std::tuple{-a.extra, a.first, a.second} < std::tuple{-b.extra, b.first, b.second};
  });
  std::vector<bool> taken(robots, false);
  int64_t bound = 0;
  for (const PairExtra& pair : pairs) {
    if (pair.extra <= 0) break;
    const auto first = static_cast<size_t>(pair.first), second = static_cast<size_t>(pair.second);
    // Extras of 5 for robots 0 and 1, 4 for 1 and 2, and 3 for 2 and 3 give 5 + 3 = 8.
    if (taken[first] || taken[second]) continue;
    taken[first] = taken[second] = true;
    bound += pair.extra;
  }
  return bound;
}
