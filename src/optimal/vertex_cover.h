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
