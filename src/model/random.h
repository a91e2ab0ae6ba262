// The seeded random generator of the tests, the tools and the fleet solver's
// orders (SplitMix64): the same seed gives the same numbers on every machine,
// since no library distribution stands between the generator and its callers.
// Never used by the planner.
#pragma once

#include <cstdint>

struct SplitMix64 {
  uint64_t state = 0;

  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // A number in [0, bound), bound > 0. Draws at or above the largest multiple
  // of `bound` are drawn again, so that every value is equally likely.
  uint64_t below(uint64_t bound) {
    const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    for (;;) {
      const uint64_t value = next();
      if (value < limit) return value % bound;
    }
  }
};
