// The high level's bound from cardinal conflicts: every cardinal conflict
// costs one of its two robots at least one more move, so the smallest set of
// robots touching every such pair is a lower bound on what the node's plans
// must still grow by. Exact for graphs of at most 64 robots within a search
// of `most_steps` branchings; otherwise (and on larger graphs) a greedy
// matching, which never exceeds it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

int32_t vertex_cover_bound(const std::vector<std::pair<int32_t, int32_t>>& edges, uint64_t most_steps = 1u << 14);

// The weighted form, from pairs that need `weight` more moves between them:
// the least sum of extra moves per robot, integers, such that every pair's
// two robots take at least its weight together. Exact within `most_steps`
// assignments tried per connected group of robots; past that the group
// counts the heaviest disjoint pairs taken greedily, which never exceeds it.
struct WeightedPair {
  int32_t first = 0;
  int32_t second = 0;
  int64_t weight = 0;
};
int64_t weighted_cover_bound(const std::vector<WeightedPair>& pairs, uint64_t most_steps = 1u << 16);
