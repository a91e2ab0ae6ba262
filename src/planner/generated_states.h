// The set of push-search states (time, robot cell, package cell) generated so
// far. On small maps it is a bit per possible state, laid out time, package,
// robot, so that the successors of one state fall into a few neighbouring
// words; the storage grows with the latest time met, and the words written are
// listed, so emptying costs what filling did. Larger maps use the hashed
// StateSet.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "planner/state_set.h"

struct StateBits {
  std::vector<uint64_t> words;
  std::vector<uint32_t> touched;  // words that are not zero
};

struct GeneratedStates {
  StateSet* hashed = nullptr;
  StateBits* bits = nullptr;  // in use when not null
  uint64_t codes = 0;         // cell numbers of the map
  size_t words = 0;           // words for every time up to the horizon
};

// Empties the set for a search on a map of `cells` cells up to time `horizon`;
// bits are used when they need at most `dense_limit`. `map_horizon`, the last
// time of any search on the map, gives the hashed set one layout for them all.
GeneratedStates open_generated(StateSet& hashed, StateBits& bits, int32_t cells, int64_t horizon, int64_t map_horizon,
                               uint64_t dense_limit);

// Makes room for the states of every time up to `time`; call it before adding
// states of that time.
inline void reach_time(const GeneratedStates& set, int32_t time) {
  if (set.bits == nullptr) return;
  std::vector<uint64_t>& words = set.bits->words;
  const uint64_t bits = (static_cast<uint64_t>(time) + 1) * set.codes * set.codes;
  const size_t needed = std::min(set.words, static_cast<size_t>(bits / 64 + 1));
  if (words.size() < needed) words.resize(std::min(set.words, std::max(needed, words.size() * 2)), 0);
}

// Adds the state; false when it was there already.
inline bool insert_generated(const GeneratedStates& set, int32_t time, int32_t robot, int32_t package) {
  const uint64_t pair = static_cast<uint64_t>(package) * set.codes + static_cast<uint64_t>(robot);
  if (set.bits == nullptr) return insert_state(*set.hashed, pair, static_cast<uint32_t>(time));
  const uint64_t bit = static_cast<uint64_t>(time) * set.codes * set.codes + pair;
  uint64_t& word = set.bits->words[static_cast<size_t>(bit >> 6)];
  const uint64_t mask = uint64_t{1} << (bit & 63);
  if ((word & mask) != 0) return false;
  if (word == 0) set.bits->touched.push_back(static_cast<uint32_t>(bit >> 6));
  word |= mask;
  return true;
}
