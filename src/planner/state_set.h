// A set of search states keyed by two integers (a 64-bit part and a 32-bit
// part), open addressing with linear probing. Emptying is O(1): every slot
// carries the generation that wrote it, so a new generation sees all slots as
// free while the storage stays. Each search starts on a small front part of
// the storage and doubles it as it fills, so a small search stays in cache
// however large an earlier one made the storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct StateSlot {
  uint64_t high = 0;
  uint32_t low = 0;
  uint32_t generation = 0;  // 0 never marks a live slot
};

struct StateSet {
  std::vector<StateSlot> slots;
  uint32_t generation = 0;
  size_t count = 0;
  size_t mask = 0;  // the used part is slots[0 .. mask]
};

// Forgets every state; keeps the storage.
void clear_states(StateSet& set);

// Adds (high, low); false when it was already there.
bool insert_state(StateSet& set, uint64_t high, uint32_t low);

bool contains_state(const StateSet& set, uint64_t high, uint32_t low);
