// Shuffling the fleet's lists of robots: Fisher-Yates with our own draws, so
// that an order is the same on every standard library.
#pragma once

#include <utility>
#include <vector>

#include "model/random.h"
#include "model/task.h"

inline void shuffle(std::vector<AgentId>& items, SplitMix64& random) {
  for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[random.next() % i]);
}
