/*
 * Readies the set of generated states for one search, wiping the bits left by an earlier one
 * before choosing between bit table and hash table.
 */
#include "planner/generated_states.h"

#include <algorithm>

GeneratedStates open_generated(StateSet& hashed, StateBits& bits, int32_t cells, int64_t horizon, int64_t map_horizon,
                               uint64_t dense_limit) {
  for (const uint32_t word : bits.touched) bits.words[word] = 0;
  bits.touched.clear();
  GeneratedStates set;
  set.hashed = &hashed;
  set.codes = static_cast<uint64_t>(cells) + 2;
  // One bit per (time, robot, package): 98 cells and horizon 9 need 10 * 100 * 100 bits.
  const uint64_t needed = (static_cast<uint64_t>(horizon) + 1) * set.codes * set.codes;
  if (needed <= dense_limit) {
    set.words = static_cast<size_t>((needed + 63) / 64);
    set.bits = &bits;
  } else {
    clear_states(hashed, set.codes * set.codes, static_cast<uint64_t>(std::max(horizon, map_horizon)) + 1);
  }
  return set;
}
