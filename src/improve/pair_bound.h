// A lower bound on the sum of path lengths that is stronger than the robots'
// own shortest paths: two robots whose shortest paths collide cannot both
// have them (a robot whose package starts on its goal counts with its start
// alone). Each such pair gets a small conflict-based search of its own,
// the two robots alone on the map, whose cheapest open node bounds the
// pair's cost from below even when its budget runs out (the optimal
// solver's, for a pair with such a resting package); the pairs' increases
// are added for a greedy matching, largest first, so that no robot counts
// twice. Small groups of robots joined by such pairs are then planned
// together by the optimal solver (group_bound.h); where the groups' increases
// with the pairs matched among the robots in none come to more, they are the
// bound; a small fleet is also searched whole, as one group. Never above the cost of any plan; none when the deadline or the
// stop comes before every robot's own shortest path is known, and when it
// comes later, the pairs and groups searched so far alone are counted.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/cell.h"
#include "model/task.h"

// Robots that together must spend `increase` more than their own shortest paths.
struct ProvenGroup {
  std::vector<AgentId> robots;  // ascending
  uint64_t increase = 0;
};

struct PairBound {
  uint64_t lone = 0;     // the sum of each robot's own shortest path length
  uint64_t matched = 0;  // lone plus the increases of the matched pairs
  uint64_t pairs = 0;    // the larger of matched and the groups' bound: the bound to report
  uint64_t colliding_pairs = 0;
  uint64_t matched_pairs = 0;  // of those, the ones counted in matched
  uint64_t groups = 0;         // groups planned together by the optimal solver
  uint64_t raised_groups = 0;  // of those, the ones that proved more than their pairs matched
  bool every_pair = true;      // false when the halt left colliding pairs or groups unsearched
  std::vector<ProvenGroup> proven;  // the pairs and groups counted in `pairs`, no robot in two
};

// A group's search examines at most this many constraint sets.
inline constexpr uint64_t GROUP_NODES = 64;
// A fleet of more robots than a group and at most this many is also searched
// whole, examining at most so many constraint sets.
inline constexpr size_t WHOLE_MOST = 64;
inline constexpr uint64_t WHOLE_NODES = 512;

std::optional<PairBound> pair_lower_bound(const TaskList& tasks, const CellMap& map,
                                          std::optional<std::chrono::steady_clock::time_point> deadline = {},
                                          const std::atomic<bool>* stop = nullptr);
