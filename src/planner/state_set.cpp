#include "planner/state_set.h"

#include <algorithm>
#include <limits>

namespace {

// Small, since every search empties what the last one used: 8 KiB of narrow slots.
constexpr size_t FIRST_SLOTS = 1024;

uint64_t mixed(uint64_t value) {
  value ^= value >> 29;
  value *= 0xBF58476D1CE4E5B9ULL;
  value ^= value >> 32;
  return value;
}

// The two kinds of slot, seen alike by the table code below.
bool is_free(uint64_t slot) { return slot == 0; }
bool is_free(const WideStateSlot& slot) { return slot.taken == 0; }

size_t home_of(uint64_t slot, size_t mask) { return static_cast<size_t>(mixed(slot * 0x9E3779B97F4A7C15ULL)) & mask; }
size_t home_of(const WideStateSlot& slot, size_t mask) {
  return static_cast<size_t>(
             mixed(slot.high * 0x9E3779B97F4A7C15ULL + static_cast<uint64_t>(slot.low) * 0xC2B2AE3D27D4EB4FULL)) &
         mask;
}

bool same(uint64_t a, uint64_t b) { return a == b; }
bool same(const WideStateSlot& a, const WideStateSlot& b) { return a.high == b.high && a.low == b.low; }

template <class Slot>
void place(std::vector<Slot>& slots, size_t mask, const Slot& slot) {
  size_t at = home_of(slot, mask);
  while (!is_free(slots[at])) at = (at + 1) & mask;
  slots[at] = slot;
}

// Doubles the used part. When the storage must grow too, the live slots go
// straight into new storage and the old storage is freed; else they are set
// aside, the used part is emptied and filled again, and the slots set aside
// are freed after, so the largest search leaves no copy behind. Slots past
// the used part are always free.
template <class Slot>
void grow(std::vector<Slot>& slots, size_t& mask) {
  const size_t old_mask = mask;
  mask = mask * 2 + 1;
  if (slots.size() <= mask) {
    std::vector<Slot> old(mask + 1);
    old.swap(slots);
    for (size_t at = 0; at <= old_mask; ++at)
      if (!is_free(old[at])) place(slots, mask, old[at]);
    return;
  }
  std::vector<Slot> moving;
  for (size_t at = 0; at <= old_mask; ++at)
    if (!is_free(slots[at])) moving.push_back(slots[at]);
  std::fill(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(old_mask + 1), Slot{});
  for (const Slot& slot : moving) place(slots, mask, slot);
}

template <class Slot>
bool insert_slot(std::vector<Slot>& slots, size_t& mask, size_t& count, const Slot& slot) {
  // Three quarters full at most: linear probing with a well-mixed hash still
  // finds a slot in a few steps.
  if ((count + 1) * 4 > (mask + 1) * 3) grow(slots, mask);
  for (size_t at = home_of(slot, mask);; at = (at + 1) & mask) {
    Slot& here = slots[at];
    if (is_free(here)) {
      here = slot;
      ++count;
      return true;
    }
    if (same(here, slot)) return false;
  }
}

template <class Slot>
bool contains_slot(const std::vector<Slot>& slots, size_t mask, const Slot& slot) {
  for (size_t at = home_of(slot, mask);; at = (at + 1) & mask) {
    const Slot& here = slots[at];
    if (is_free(here)) return false;
    if (same(here, slot)) return true;
  }
}

template <class Slot>
void empty_used_part(std::vector<Slot>& slots, size_t mask) {
  std::fill(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(std::min(slots.size(), mask + 1)), Slot{});
}

}  // namespace

void clear_states(StateSet& set, uint64_t high_count, uint64_t low_count) {
  if (set.wide) {
    empty_used_part(set.slots, set.mask);
  } else {
    empty_used_part(set.narrow, set.mask);
  }
  set.low_count = std::max<uint64_t>(low_count, 1);
  // Narrow keys run from 1 to high_count * low_count.
  set.wide = high_count > (std::numeric_limits<uint64_t>::max() - 1) / set.low_count;
  set.count = 0;
  set.mask = FIRST_SLOTS - 1;
  if (set.wide && set.slots.size() < FIRST_SLOTS) set.slots.resize(FIRST_SLOTS);
  if (!set.wide && set.narrow.size() < FIRST_SLOTS) set.narrow.resize(FIRST_SLOTS);
}

bool insert_state(StateSet& set, uint64_t high, uint32_t low) {
  if (set.wide) return insert_slot(set.slots, set.mask, set.count, WideStateSlot{high, low, 1});
  return insert_slot(set.narrow, set.mask, set.count, high * set.low_count + low + 1);
}

bool contains_state(const StateSet& set, uint64_t high, uint32_t low) {
  if (set.wide) return contains_slot(set.slots, set.mask, WideStateSlot{high, low, 1});
  return contains_slot(set.narrow, set.mask, high * set.low_count + low + 1);
}
