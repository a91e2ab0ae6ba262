#include "planner/state_set.h"

namespace {

constexpr size_t FIRST_SLOTS = 4096;

size_t slot_of(uint64_t high, uint32_t low, size_t mask) {
  uint64_t mixed = high * 0x9E3779B97F4A7C15ULL + static_cast<uint64_t>(low) * 0xC2B2AE3D27D4EB4FULL;
  mixed ^= mixed >> 29;
  mixed *= 0xBF58476D1CE4E5B9ULL;
  mixed ^= mixed >> 32;
  return static_cast<size_t>(mixed) & mask;
}

void next_generation(StateSet& set) {
  if (++set.generation == 0) {
    // After 2^32 generations old stamps could look live again; wipe them once.
    for (StateSlot& slot : set.slots) slot.generation = 0;
    set.generation = 1;
  }
}

void place(StateSet& set, uint64_t high, uint32_t low) {
  size_t at = slot_of(high, low, set.mask);
  while (set.slots[at].generation == set.generation) at = (at + 1) & set.mask;
  set.slots[at] = {high, low, set.generation};
}

// Doubles the used part. When the storage must grow too, the live slots go
// straight into new storage, whose slots are all free for the present
// generation, and the old storage is freed; else they are set aside, and the
// used part is emptied by a new generation and filled again. The slots set
// aside are freed after, so the largest search leaves no copy behind.
void grow(StateSet& set) {
  const size_t old_mask = set.mask;
  set.mask = set.mask * 2 + 1;
  if (set.slots.size() <= set.mask) {
    std::vector<StateSlot> old(set.mask + 1);
    old.swap(set.slots);
    for (size_t at = 0; at <= old_mask; ++at)
      if (old[at].generation == set.generation) place(set, old[at].high, old[at].low);
    return;
  }
  std::vector<StateSlot> moving;
  for (size_t at = 0; at <= old_mask; ++at)
    if (set.slots[at].generation == set.generation) moving.push_back(set.slots[at]);
  next_generation(set);
  for (const StateSlot& slot : moving) place(set, slot.high, slot.low);
}

}  // namespace

void clear_states(StateSet& set) {
  next_generation(set);
  set.count = 0;
  set.mask = FIRST_SLOTS - 1;
  if (set.slots.size() < FIRST_SLOTS) set.slots.resize(FIRST_SLOTS);
}

bool insert_state(StateSet& set, uint64_t high, uint32_t low) {
  if (set.generation == 0) clear_states(set);
  // Three quarters full at most: linear probing with a well-mixed hash still
  // finds a slot in a few steps, and the largest searches need a third less storage.
  if ((set.count + 1) * 4 > (set.mask + 1) * 3) grow(set);
  for (size_t at = slot_of(high, low, set.mask);; at = (at + 1) & set.mask) {
    StateSlot& slot = set.slots[at];
    if (slot.generation != set.generation) {
      slot = {high, low, set.generation};
      ++set.count;
      return true;
    }
    if (slot.high == high && slot.low == low) return false;
  }
}

bool contains_state(const StateSet& set, uint64_t high, uint32_t low) {
  if (set.generation == 0) return false;
  for (size_t at = slot_of(high, low, set.mask);; at = (at + 1) & set.mask) {
    const StateSlot& slot = set.slots[at];
    if (slot.generation != set.generation) return false;
    if (slot.high == high && slot.low == low) return true;
  }
}
