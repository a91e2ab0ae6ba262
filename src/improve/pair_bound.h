// A lower bound on the sum of path lengths that is stronger than the robots'
// own shortest paths: two robots whose shortest paths collide cannot both
// have them. Each such pair gets a small conflict-based search of its own,
// the two robots alone on the map, whose cheapest open node bounds the
// pair's cost from below even when its budget runs out; the pairs' increases
// are added for a greedy matching, largest first, so that no robot counts
// twice. Never above the cost of any plan; none when the deadline or the
// stop comes before every robot's own shortest path is known, and when it
// comes among the pairs, the pairs searched so far alone are matched.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "model/cell.h"
#include "model/task.h"

struct PairBound {
  uint64_t lone = 0;   // the sum of each robot's own shortest path length
  uint64_t pairs = 0;  // lone plus the increases of the matched pairs
  uint64_t colliding_pairs = 0;
  uint64_t matched_pairs = 0;  // of those, the ones counted
  bool every_pair = true;      // false when the halt left colliding pairs unsearched
};

std::optional<PairBound> pair_lower_bound(const TaskList& tasks, const CellMap& map,
                                          std::optional<std::chrono::steady_clock::time_point> deadline = {},
                                          const std::atomic<bool>* stop = nullptr);
