#include "planner/state_set.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace {

constexpr size_t FIRST_SLOTS = 4096;
// Fewer generations would empty the whole storage too often: such keys go wide.
constexpr int LEAST_GENERATION_BITS = 8;

size_t wide_home(uint64_t high, uint32_t low, size_t mask) {
  return static_cast<size_t>(
             mixed_state_key(high * 0x9E3779B97F4A7C15ULL + static_cast<uint64_t>(low) * 0xC2B2AE3D27D4EB4FULL)) &
         mask;
}

uint64_t largest_generation(const StateSet& set) {
  return set.wide ? std::numeric_limits<uint32_t>::max() : (~uint64_t{0}) >> set.key_bits;
}

bool live(const StateSet& set, uint64_t word) { return live_narrow_slot(set, word); }
bool live(const StateSet& set, const WideStateSlot& slot) { return slot.generation == set.generation; }

uint64_t key_of(const StateSet& set, uint64_t word) {
  return set.key_bits == 0 ? 0 : word & ((~uint64_t{0}) >> (64 - set.key_bits));
}

size_t home_of(const StateSet& set, uint64_t word) { return narrow_state_home(key_of(set, word), set.mask); }
size_t home_of(const StateSet& set, const WideStateSlot& slot) { return wide_home(slot.high, slot.low, set.mask); }

// The slot stamped with the present generation.
uint64_t stamped(const StateSet& set, uint64_t word) { return set.generation << set.key_bits | key_of(set, word); }
WideStateSlot stamped(const StateSet& set, WideStateSlot slot) {
  slot.generation = static_cast<uint32_t>(set.generation);
  return slot;
}

void wipe(StateSet& set) {
  std::fill(set.narrow.begin(), set.narrow.end(), 0);
  std::fill(set.slots.begin(), set.slots.end(), WideStateSlot{});
}

void next_generation(StateSet& set) {
  if (++set.generation <= largest_generation(set)) return;
  // Old generations could look live again; wipe them once.
  wipe(set);
  set.generation = 1;
}

template <class Slot>
void place(const StateSet& set, std::vector<Slot>& slots, const Slot& slot) {
  size_t at = home_of(set, slot);
  while (live(set, slots[at])) at = (at + 1) & set.mask;
  slots[at] = slot;
}

// Doubles the used part. When the storage must grow too, the live slots go
// straight into new storage, whose slots are all free, and the old storage is
// freed; else they are set aside, the used part is emptied by a new
// generation and filled again, and the slots set aside are freed after, so
// the largest search leaves no copy behind.
template <class Slot>
void grow(StateSet& set, std::vector<Slot>& slots) {
  const size_t old_mask = set.mask;
  set.mask = set.mask * 2 + 1;
  if (slots.size() <= set.mask) {
    std::vector<Slot> old(set.mask + 1);
    old.swap(slots);
    for (size_t at = 0; at <= old_mask; ++at)
      if (live(set, old[at])) place(set, slots, old[at]);
    return;
  }
  std::vector<Slot> moving;
  moving.reserve(set.count);
  for (size_t at = 0; at <= old_mask; ++at)
    if (live(set, slots[at])) moving.push_back(slots[at]);
  next_generation(set);
  for (const Slot& slot : moving) place(set, slots, stamped(set, slot));
}

}  // namespace

void clear_states(StateSet& set, uint64_t high_count, uint64_t low_count) {
  const uint64_t lows = std::max<uint64_t>(low_count, 1);
  const bool fits = high_count <= std::numeric_limits<uint64_t>::max() / lows;
  const int key_bits = fits ? static_cast<int>(std::bit_width(std::max<uint64_t>(high_count * lows, 1) - 1)) : 64;
  const bool wide = key_bits > 64 - LEAST_GENERATION_BITS;
  if (wide != set.wide || (!wide && key_bits != set.key_bits)) {
    // Slots of another layout could read as live in this one.
    wipe(set);
    set.generation = 0;
  }
  set.wide = wide;
  set.key_bits = wide ? 0 : key_bits;
  set.low_count = lows;
  next_generation(set);
  set.count = 0;
  set.mask = FIRST_SLOTS - 1;
  if (set.wide && set.slots.size() < FIRST_SLOTS) set.slots.resize(FIRST_SLOTS);
  if (!set.wide && set.narrow.size() < FIRST_SLOTS) set.narrow.resize(FIRST_SLOTS);
}

bool insert_state_slowly(StateSet& set, uint64_t high, uint32_t low) {
  // Three quarters full at most: linear probing with a well-mixed hash still
  // finds a slot in a few steps.
  const bool full = (set.count + 1) * 4 > (set.mask + 1) * 3;
  if (set.wide) {
    if (full) grow(set, set.slots);
    for (size_t at = wide_home(high, low, set.mask);; at = (at + 1) & set.mask) {
      WideStateSlot& slot = set.slots[at];
      if (slot.generation != set.generation) {
        slot = {high, low, static_cast<uint32_t>(set.generation)};
        ++set.count;
        return true;
      }
      if (slot.high == high && slot.low == low) return false;
    }
  }
  if (full) grow(set, set.narrow);
  return insert_narrow_state(set, high, low);
}

bool contains_state(const StateSet& set, uint64_t high, uint32_t low) {
  if (set.wide) {
    for (size_t at = wide_home(high, low, set.mask);; at = (at + 1) & set.mask) {
      const WideStateSlot& slot = set.slots[at];
      if (slot.generation != set.generation) return false;
      if (slot.high == high && slot.low == low) return true;
    }
  }
  const uint64_t key = high * set.low_count + low;
  const uint64_t word = set.generation << set.key_bits | key;
  for (size_t at = narrow_state_home(key, set.mask);; at = (at + 1) & set.mask) {
    const uint64_t slot = set.narrow[at];
    if (slot == word) return true;
    if (!live(set, slot)) return false;
  }
}
