/*
 * Computes two lower bounds on what a set of robot pairs must cost: the fewest robots touching
 * every pair, and the least sum of whole-number values that meets every pair's weight. Both number
 * the robots from 0 and run a recursive branch and bound, the first over bit masks of the whole
 * graph, the second over each connected group by itself. When a search gives up, its result is
 * dropped and a greedy matching counts instead, which is still a valid bound because disjoint
 * pairs share no robot.
 */
#include "optimal/vertex_cover.h"

#include <algorithm>
#include <bit>
#include <map>
#include <tuple>

namespace {

// Takes edges in the order given, so the count may depend on it: 1-2, 2-3, 3-4 gives 2, but with
// 2-3 first only 1.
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
    // Clearing the lowest set bit visits the vertices in rising order, and among equal degrees the
    // lowest number is kept.
    for (uint64_t rest = alive; rest; rest &= rest - 1) {
      const int32_t vertex = std::countr_zero(rest);
      const int32_t own = std::popcount(adjacent[static_cast<size_t>(vertex)] & alive);
      if (own > degree) {
        degree = own;
        pick = vertex;
      }
    }
    // This comes before the test of the limit, because with no edge left even a limit of 0 is met.
    if (pick < 0) return 0;
    if (limit <= 0) return limit + 1;
    // Either `pick` is in the cover, or all its neighbours are.
    const uint64_t without = alive & ~(uint64_t{1} << pick);
    // A failed search returns its limit plus 1, here limit, so adding 1 gives limit + 1 and
    // failure carries upwards unchanged. On a triangle one vertex is picked, the remaining edge
    // costs 1 more, and the result is 2.
    const int32_t with_pick = 1 + smallest(without, limit - 1);
    const uint64_t neighbours = adjacent[static_cast<size_t>(pick)] & alive;
    const int32_t count = std::popcount(neighbours);
    int32_t best = std::min(with_pick, limit + 1);
    // Asks only for a cover strictly smaller than best; a failure returns best - count, which adds
    // up to best again.
    if (count < best) best = std::min(best, count + smallest(without & ~neighbours, best - 1 - count));
    return best;
  }
};

}  // namespace

int32_t vertex_cover_bound(const std::vector<std::pair<int32_t, int32_t>>& edges, uint64_t most_steps) {
  if (edges.empty()) return 0;
  std::map<int32_t, int32_t> number;
  for (const auto& [a, b] : edges) {
    // The size is read before the insertion, so new robots get 0, 1, 2 and so on, while a known
    // one keeps its number.
    number.try_emplace(a, static_cast<int32_t>(number.size()));
    number.try_emplace(b, static_cast<int32_t>(number.size()));
  }
  if (number.size() > 64) return greedy_matching(edges);
  Cover cover{std::vector<uint64_t>(number.size(), 0), most_steps, false};
  for (const auto& [a, b] : edges) {
    cover.adjacent[static_cast<size_t>(number[a])] |= uint64_t{1} << number[b];
    cover.adjacent[static_cast<size_t>(number[b])] |= uint64_t{1} << number[a];
  }
  // Shifting a 64-bit value by 64 is undefined, so a full graph gets its mask separately.
  const uint64_t all = number.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << number.size()) - 1;
  const int32_t exact = cover.smallest(all, static_cast<int32_t>(number.size()));
  return cover.gave_up ? greedy_matching(edges) : exact;
}

namespace {

// The heaviest disjoint pairs, greedily; ties by robot numbers.
int64_t greedy_weighted_matching(std::vector<WeightedPair> pairs) {
  // The negated weight puts the heaviest pairs first.
  std::sort(pairs.begin(), pairs.end(), [](const WeightedPair& a, const WeightedPair& b) {
    return std::tuple{-a.weight, a.first, a.second} < std::tuple{-b.weight, b.first, b.second};
  });
  std::vector<int32_t> used;
  int64_t sum = 0;
  for (const WeightedPair& pair : pairs) {
    if (std::find(used.begin(), used.end(), pair.first) != used.end() ||
        std::find(used.begin(), used.end(), pair.second) != used.end())
      continue;
    used.push_back(pair.first);
    used.push_back(pair.second);
    sum += pair.weight;
  }
  return sum;
}

// One connected group: vertices 0..n-1, weights[a][b] (0 where no pair).
struct WeightedCover {
  std::vector<std::vector<int64_t>> weights;
  // While assign works on a vertex, only the values of lower-numbered vertices are settled.
  std::vector<int64_t> value;
  int64_t best = 0;
  uint64_t steps_left = 0;
  bool gave_up = false;

  void assign(size_t vertex, int64_t sum) {
    // Tested before the counter, which wraps round to its largest value when it is decremented at
    // 0.
    if (gave_up) return;
    if (steps_left-- == 0) {
      gave_up = true;
      return;
    }
    // Values are never negative, so a sum that has reached best cannot improve on it.
    if (sum >= best) return;
    const size_t count = weights.size();
    if (vertex == count) {
      best = sum;
      return;
    }
    // At least what the earlier vertices leave of their pairs; more only up to what a later pair could use.
    int64_t low = 0, high = 0;
    // A pair of weight 5 whose earlier robot took 3 leaves at least 2 for this one. Pairs with
    // later robots only set the upper end, as their other half can still be chosen.
    for (size_t other = 0; other < count; ++other) {
      const int64_t weight = weights[vertex][other];
      if (other < vertex) low = std::max(low, weight - value[other]);
      else high = std::max(high, weight);
    }
    high = std::max(high, low);
    // The recursion may lower best, so the sum is compared again for each value.
    for (int64_t mine = low; mine <= high && sum + mine < best; ++mine) {
      value[vertex] = mine;
      assign(vertex + 1, sum + mine);
    }
  }
};

}  // namespace

int64_t weighted_cover_bound(const std::vector<WeightedPair>& pairs, uint64_t most_steps) {
  std::map<int32_t, int32_t> number;
  for (const WeightedPair& pair : pairs) {
    // Such a pair asks for nothing. The loops below skip it too, or number[] would add robots that
    // have no entry in root.
    if (pair.weight <= 0) continue;
    number.try_emplace(pair.first, static_cast<int32_t>(number.size()));
    number.try_emplace(pair.second, static_cast<int32_t>(number.size()));
  }
  // Connected groups by a union of robots.
  std::vector<int32_t> root(number.size());
  for (size_t vertex = 0; vertex < root.size(); ++vertex) root[vertex] = static_cast<int32_t>(vertex);
  // Follows the links to the group's root and shortens the chain on the way.
  auto find = [&root](int32_t vertex) {
    while (root[static_cast<size_t>(vertex)] != vertex) vertex = root[static_cast<size_t>(vertex)] = root[static_cast<size_t>(root[static_cast<size_t>(vertex)])];
    return vertex;
  };
  for (const WeightedPair& pair : pairs) {
    if (pair.weight <= 0) continue;
    const int32_t a = find(number[pair.first]), b = find(number[pair.second]);
    // Links lead only to lower numbers, so no cycle can arise.
    if (a != b) root[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
  }
  // Groups share no robot, so their bounds add up. They are formed after all unions, when the
  // roots are final.
  std::map<int32_t, std::vector<WeightedPair>> groups;
  for (const WeightedPair& pair : pairs)
    if (pair.weight > 0) groups[find(number[pair.first])].push_back(pair);
  int64_t bound = 0;
  for (const auto& [group, members] : groups) {
    std::map<int32_t, size_t> local;
    for (const WeightedPair& pair : members) {
      local.try_emplace(pair.first, local.size());
      local.try_emplace(pair.second, local.size());
    }
    WeightedCover cover;
    cover.weights.assign(local.size(), std::vector<int64_t>(local.size(), 0));
    int64_t all = 0;
    for (const WeightedPair& pair : members) {
      const size_t a = local[pair.first], b = local[pair.second];
      // When a pair occurs more than once the heaviest counts, since meeting it meets the others.
      cover.weights[a][b] = cover.weights[b][a] = std::max(cover.weights[a][b], pair.weight);
      all += pair.weight;
    }
    cover.value.assign(local.size(), 0);
    // Giving one robot of each pair its full weight costs at most all, so starting one above lets
    // the search find a sum of exactly that. Three robots with weight 3 between each two end at 1
    // + 2 + 2 = 5, where the matching would give 3.
    cover.best = all + 1;
    cover.steps_left = most_steps;
    cover.assign(0, 0);
    bound += cover.gave_up ? greedy_weighted_matching(members) : std::min(cover.best, all);
  }
  return bound;
}
