// The high level's bound from pairwise dependencies: for each pair of robots
// whose cheapest paths collide, the lowest cost of the two alone (or the
// bound a short search of them proves) above their costs apart; robots of
// disjoint pairs need their pairs' extra all at once, so the heaviest set of
// disjoint pairs, taken greedily, is a lower bound on what the plans must
// still grow by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PairExtra {
  int32_t first = 0;
  int32_t second = 0;
  int64_t extra = 0;  // the pair's proven cost alone above the sum of its robots' costs alone
};

// A greedy matching over `pairs`, heaviest first, ties by robot numbers.
int64_t disjoint_pairs_bound(std::vector<PairExtra> pairs, size_t robots);
