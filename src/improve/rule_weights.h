// The adaptive choice among the group rules: each rule has a weight, a rule
// is drawn with chance in proportion to it, and after a round its weight
// moves towards the length that round saved. A rule that stops paying is
// drawn less often but never not at all: no weight falls below a share of the sum.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "improve/improve.h"
#include "model/random.h"

struct RuleWeights {
  std::array<double, GROUP_RULES> weight{};  // 0 for a rule not allowed
  uint32_t allowed = 0;                      // bit r for rule r
};

// How far one round moves its rule's weight towards what it saved.
inline constexpr double RULE_REACTION = 0.1;
// The least weight of an allowed rule: a share of the sum, and never below a
// hundredth of a step, so that rounds that save nothing leave every weight usable.
inline constexpr double RULE_LEAST_SHARE = 0.02;
inline constexpr double RULE_LEAST_WEIGHT = 0.01;

inline RuleWeights start_weights(uint32_t allowed) {
  RuleWeights weights;
  weights.allowed = allowed;
  for (size_t rule = 0; rule < GROUP_RULES; ++rule) weights.weight[rule] = (allowed >> rule) & 1 ? 1.0 : 0.0;
  return weights;
}

// At least one rule must be allowed.
inline GroupRule choose_rule(const RuleWeights& weights, SplitMix64& random) {
  double total = 0;
  for (const double weight : weights.weight) total += weight;
  // 53 random bits make a fraction in [0, 1) that every platform computes alike.
  double left = static_cast<double>(random.next() >> 11) * 0x1.0p-53 * total;
  size_t last = 0;
  for (size_t rule = 0; rule < GROUP_RULES; ++rule) {
    if (weights.weight[rule] <= 0) continue;
    last = rule;
    if (left < weights.weight[rule]) return static_cast<GroupRule>(rule);
    left -= weights.weight[rule];
  }
  return static_cast<GroupRule>(last);
}

inline void learn(RuleWeights& weights, GroupRule rule, uint64_t saved) {
  double& weight = weights.weight[static_cast<size_t>(rule)];
  weight = (1 - RULE_REACTION) * weight + RULE_REACTION * static_cast<double>(saved);
  double total = 0;
  for (const double each : weights.weight) total += each;
  const double least = std::max(RULE_LEAST_WEIGHT, RULE_LEAST_SHARE * total);
  for (size_t each = 0; each < GROUP_RULES; ++each)
    if ((weights.allowed >> each) & 1) weights.weight[each] = std::max(weights.weight[each], least);
}
