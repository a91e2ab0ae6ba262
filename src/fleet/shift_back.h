// What the fleet's open-addressed claim tables (linear probing, keys beside
// their owners) share: the packed (time, cell) key, its home slot, and
// erasing by backward shift, so no tombstone is left and every later probe
// stays unbroken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/task.h"

inline constexpr uint64_t EMPTY_CLAIM = ~uint64_t{0};

inline uint64_t claim_key(int32_t time, int32_t cell) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(time)) << 32) | static_cast<uint32_t>(cell);
}

// The slot a probe for `key` starts at in a table of `size` slots, a power of two.
inline size_t claim_home(uint64_t key, size_t size) {
  uint64_t mixed = key * 0x9E3779B97F4A7C15ull;
  mixed ^= mixed >> 29;
  return static_cast<size_t>(mixed) & (size - 1);
}

// Empties `slot`: an entry further on moves into the hole when the hole lies
// between its home slot (`home(key)`) and where it stands.
template <class Home>
void shift_back(std::vector<uint64_t>& keys, std::vector<AgentId>& owners, size_t slot, Home home) {
  const size_t mask = keys.size() - 1;
  size_t hole = slot;
  for (size_t next = (hole + 1) & mask; keys[next] != EMPTY_CLAIM; next = (next + 1) & mask) {
    const size_t at = home(keys[next]);
    const bool movable = hole <= next ? (at <= hole || at > next) : (at <= hole && at > next);
    if (!movable) continue;
    keys[hole] = keys[next];
    owners[hole] = owners[next];
    hole = next;
  }
  keys[hole] = EMPTY_CLAIM;
  owners[hole] = -1;
}
