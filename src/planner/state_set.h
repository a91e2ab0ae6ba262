// A set of search states keyed by two integers (high below a count given when
// the set is emptied, low below another), open addressing with linear probing.
// When the two counts' product leaves room in a 64-bit word for a generation,
// a state is one word, else a wide slot of 16 bytes. Emptying is O(1): every
// slot carries the generation that wrote it, so a new generation sees all
// slots as free while the storage stays. Each search starts on a small front
// part of the storage and doubles it as it fills, so a small search stays in
// cache however large an earlier one made the storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct WideStateSlot {
  uint64_t high = 0;
  uint32_t low = 0;
  uint32_t generation = 0;  // 0 never marks a live slot
};

struct StateSet {
  bool wide = false;
  uint64_t low_count = 1;
  // A narrow slot is generation << key_bits | (high * low_count + low); 0 is free.
  int key_bits = 0;
  uint64_t generation = 0;           // of the storage in use; 0 never marks a live slot
  std::vector<uint64_t> narrow;      // in use when not wide
  std::vector<WideStateSlot> slots;  // in use when wide
  size_t count = 0;
  size_t mask = 0;  // the used part is [0 .. mask] of the storage in use
};

// Forgets every state, for states whose high part is below `high_count` and
// low part below `low_count`; keeps the storage. Searches that empty the set
// often should give the same counts every time, since a change of layout
// empties the whole storage.
void clear_states(StateSet& set, uint64_t high_count, uint64_t low_count);

inline uint64_t mixed_state_key(uint64_t value) {
  value ^= value >> 29;
  value *= 0xBF58476D1CE4E5B9ULL;
  value ^= value >> 32;
  return value;
}

inline size_t narrow_state_home(uint64_t key, size_t mask) {
  return static_cast<size_t>(mixed_state_key(key * 0x9E3779B97F4A7C15ULL)) & mask;
}

// Whether a narrow slot was written by the present generation.
inline bool live_narrow_slot(const StateSet& set, uint64_t word) { return (word >> set.key_bits) == set.generation; }

// Adds (high, low) to a narrow set with room for one more state.
inline bool insert_narrow_state(StateSet& set, uint64_t high, uint32_t low) {
  const uint64_t key = high * set.low_count + low;
  const uint64_t word = set.generation << set.key_bits | key;
  for (size_t at = narrow_state_home(key, set.mask);; at = (at + 1) & set.mask) {
    uint64_t& slot = set.narrow[at];
    if (slot == word) return false;
    if (!live_narrow_slot(set, slot)) {
      slot = word;
      ++set.count;
      return true;
    }
  }
}

// insert_state for a wide set, or a narrow one that must grow first.
bool insert_state_slowly(StateSet& set, uint64_t high, uint32_t low);

// Adds (high, low); false when it was already there. The set must have been
// emptied once. The searches add a state per successor, so the common case, a
// narrow set with room to spare, is inline; growing and wide slots take the call.
inline bool insert_state(StateSet& set, uint64_t high, uint32_t low) {
  if (set.wide || (set.count + 1) * 4 > (set.mask + 1) * 3) return insert_state_slowly(set, high, low);
  return insert_narrow_state(set, high, low);
}

bool contains_state(const StateSet& set, uint64_t high, uint32_t low);
