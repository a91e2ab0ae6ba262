// The adaptive choices of a round of improvement, which rule picks its group
// and how many robots it frees: each choice has a weight, one is drawn with
// chance in proportion to it, and after a round its weight moves towards what
// that round gained. A choice that stops paying is drawn less often but never
// not at all: no weight falls below a share of the sum.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "model/random.h"

template <size_t N>
struct Roulette {
  std::array<double, N> weight{};  // 0 for a choice not allowed
  uint32_t allowed = 0;            // bit c for choice c
};

// How far one round moves its choice's weight towards what it gained.
inline constexpr double RULE_REACTION = 0.1;
// The least weight of an allowed choice: a share of the sum, and never below a
// hundredth of a step, so that rounds that gain nothing leave every weight usable.
inline constexpr double RULE_LEAST_SHARE = 0.02;
inline constexpr double RULE_LEAST_WEIGHT = 0.01;

template <size_t N>
Roulette<N> start_weights(uint32_t allowed) {
  Roulette<N> weights;
  weights.allowed = allowed;
  for (size_t choice = 0; choice < N; ++choice) weights.weight[choice] = (allowed >> choice) & 1 ? 1.0 : 0.0;
  return weights;
}

// At least one choice must be allowed.
template <size_t N>
size_t choose(const Roulette<N>& weights, SplitMix64& random) {
  double total = 0;
  for (const double weight : weights.weight) total += weight;
  // 53 random bits make a fraction in [0, 1) that every platform computes alike.
  double left = static_cast<double>(random.next() >> 11) * 0x1.0p-53 * total;
  size_t last = 0;
  for (size_t choice = 0; choice < N; ++choice) {
    if (weights.weight[choice] <= 0) continue;
    last = choice;
    if (left < weights.weight[choice]) return choice;
    left -= weights.weight[choice];
  }
  return last;
}

template <size_t N>
void learn(Roulette<N>& weights, size_t choice, double gain) {
  double& weight = weights.weight[choice];
  weight = (1 - RULE_REACTION) * weight + RULE_REACTION * gain;
  double total = 0;
  for (const double each : weights.weight) total += each;
  const double least = std::max(RULE_LEAST_WEIGHT, RULE_LEAST_SHARE * total);
  for (size_t each = 0; each < N; ++each)
    if ((weights.allowed >> each) & 1) weights.weight[each] = std::max(weights.weight[each], least);
}
