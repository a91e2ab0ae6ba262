// The set of states a timed search has reached, kept in the search's
// scratch: per (time, robot cell, package cell) state the best value it was
// reached with (the earliest time, or the lowest cost), emptied in constant
// time between calls by a stamp. Cells and times take 32 bits each, so that
// the states of any map the reader accepts fit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fleet/timed_search.h"

// The last time step a timed search reaches. With MOST_MOVES, a state's
// priority (its time plus a bound on the moves left) stays in 32 bits.
inline constexpr int32_t LAST_TIME = (int32_t{1} << 30) - 2;
inline constexpr uint64_t NO_KEY = ~uint64_t{0};

// Every bit of the key reaches the low bits of the slot: keys that differ
// only in their time, packed in the top bits, must not share a home.
inline size_t seen_slot(uint64_t key, size_t mask) {
  uint64_t mixed = (key ^ (key >> 33)) * 0xFF51AFD7ED558CCDull;
  mixed = (mixed ^ (mixed >> 33)) * 0xC4CEB9FE1A85EC53ull;
  return static_cast<size_t>(mixed ^ (mixed >> 33)) & mask;
}

// Each field spread by its own odd factor, then the high bits folded onto the low ones.
inline size_t seen_slot(const TimedScratch::State& state, size_t mask) {
  const uint64_t mixed = static_cast<uint64_t>(static_cast<uint32_t>(state.robot)) * 0x9E3779B97F4A7C15ull ^
                         static_cast<uint64_t>(static_cast<uint32_t>(state.package)) * 0xC2B2AE3D27D4EB4Full ^
                         static_cast<uint64_t>(static_cast<uint32_t>(state.time)) * 0x165667B19E3779F9ull;
  return static_cast<size_t>(mixed ^ (mixed >> 29)) & mask;
}

// The seen set holds, per state, the least value it was reached with (a time or a cost).
// Its size lives in the scratch, so that a search going on from its cap finds it as it was left.
struct SeenSet {
  TimedScratch& scratch;

  size_t find(const TimedScratch::State& state) const {
    const size_t mask = scratch.seen.size() - 1;
    size_t slot = seen_slot(state, mask);
    while (scratch.seen[slot].stamp == scratch.stamp && !(scratch.seen[slot].state == state)) slot = (slot + 1) & mask;
    return slot;
  }

  void grow() {
    std::vector<TimedScratch::Seen> kept;
    for (const TimedScratch::Seen& entry : scratch.seen)
      if (entry.stamp == scratch.stamp) kept.push_back(entry);
    const size_t size = std::max<size_t>(scratch.seen.size() * 2, 1 << 12);
    scratch.seen.assign(size, {});
    scratch.stamp = 1;
    for (TimedScratch::Seen entry : kept) {
      entry.stamp = scratch.stamp;
      scratch.seen[find(entry.state)] = entry;
    }
  }

  // True when `value` improves on every earlier value at `state`, which
  // find(state) gave `slot` for, and then records it. A new state may make
  // the set grow first, and the slot is found again.
  bool improve_at(size_t slot, const TimedScratch::State& state, int32_t value) {
    TimedScratch::Seen* entry = &scratch.seen[slot];
    if (entry->stamp == scratch.stamp) {
      if (entry->value <= value) return false;
      entry->value = value;
      return true;
    }
    if ((scratch.seen_used + 1) * 2 > scratch.seen.size()) {
      grow();
      entry = &scratch.seen[find(state)];
    }
    *entry = {state, scratch.stamp, value};
    ++scratch.seen_used;
    return true;
  }
};

// Empties the seen set for a new call.
inline void start_seen_set(TimedScratch& scratch) {
  if (scratch.seen.empty()) scratch.seen.assign(1 << 12, {});
  scratch.seen_used = 0;
  if (++scratch.stamp == 0) {
    // The stamps wrapped around: every slot must look empty again.
    for (TimedScratch::Seen& entry : scratch.seen) entry.stamp = 0;
    scratch.stamp = 1;
  }
}
