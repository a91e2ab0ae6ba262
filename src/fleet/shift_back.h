// Erasing from the fleet's open-addressed claim tables (linear probing, keys
// beside their owners): the emptied slot is filled by backward shift, so no
// tombstone is left and every later probe stays unbroken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/task.h"

inline constexpr uint64_t EMPTY_CLAIM = ~uint64_t{0};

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
