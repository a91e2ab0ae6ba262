// The set of states a timed search has reached, kept in the search's
// scratch: per packed (time, robot cell, package cell) state the best value
// it was reached with (the earliest time, or the lowest cost), emptied in
// constant time between calls by a stamp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fleet/timed_search.h"

inline constexpr int32_t TIME_BITS = 20;
inline constexpr int32_t CELL_BITS = 22;
inline constexpr int32_t LAST_TIME = (int32_t{1} << TIME_BITS) - 2;
inline constexpr uint64_t NO_KEY = ~uint64_t{0};

inline uint64_t seen_key(int32_t time, int32_t robot, int32_t package) {
  return (static_cast<uint64_t>(time) << (2 * CELL_BITS)) | (static_cast<uint64_t>(robot) << CELL_BITS) |
         static_cast<uint64_t>(package);
}

inline size_t seen_slot(uint64_t key, size_t mask) {
  uint64_t mixed = key * 0x9E3779B97F4A7C15ull;
  mixed ^= mixed >> 31;
  return static_cast<size_t>(mixed) & mask;
}

// The seen set holds, per packed state, the least value it was reached with (a time or a cost).
struct SeenSet {
  TimedScratch& scratch;
  size_t used = 0;

  size_t find(uint64_t key) const {
    const size_t mask = scratch.seen.size() - 1;
    size_t slot = seen_slot(key, mask);
    while (scratch.seen_stamp[slot] == scratch.stamp && scratch.seen[slot] != key) slot = (slot + 1) & mask;
    return slot;
  }

  void grow() {
    std::vector<uint64_t> keys;
    std::vector<int32_t> times;
    for (size_t i = 0; i < scratch.seen.size(); ++i) {
      if (scratch.seen_stamp[i] != scratch.stamp) continue;
      keys.push_back(scratch.seen[i]);
      times.push_back(scratch.seen_time[i]);
    }
    const size_t size = std::max<size_t>(scratch.seen.size() * 2, 1 << 12);
    scratch.seen.assign(size, NO_KEY);
    scratch.seen_stamp.assign(size, 0);
    scratch.seen_time.assign(size, 0);
    scratch.stamp = 1;
    for (size_t i = 0; i < keys.size(); ++i) {
      const size_t slot = find(keys[i]);
      scratch.seen[slot] = keys[i];
      scratch.seen_stamp[slot] = scratch.stamp;
      scratch.seen_time[slot] = times[i];
    }
  }

  // True when `time` improves on every earlier value at `key`, which is then recorded.
  bool improve(uint64_t key, int32_t time) {
    if ((used + 1) * 2 > scratch.seen.size()) grow();
    const size_t slot = find(key);
    if (scratch.seen_stamp[slot] == scratch.stamp) {
      if (scratch.seen_time[slot] <= time) return false;
      scratch.seen_time[slot] = time;
      return true;
    }
    scratch.seen[slot] = key;
    scratch.seen_stamp[slot] = scratch.stamp;
    scratch.seen_time[slot] = time;
    ++used;
    return true;
  }
};

// Empties the seen set for a new call.
inline void start_seen_set(TimedScratch& scratch) {
  if (scratch.seen.empty()) {
    scratch.seen.assign(1 << 12, NO_KEY);
    scratch.seen_stamp.assign(1 << 12, 0);
    scratch.seen_time.assign(1 << 12, 0);
  }
  if (++scratch.stamp == 0) {
    // The stamps wrapped around: every slot must look empty again.
    std::fill(scratch.seen_stamp.begin(), scratch.seen_stamp.end(), 0);
    scratch.stamp = 1;
  }
}
