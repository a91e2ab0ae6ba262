/*
 * Packs step codes into bytes by narrowing a range bit by bit. `code_steps` picks a probability
 * from the robot's two previous codes and the bits already coded, `bit` narrows the range and
 * adapts that probability, and `shift_low` passes finished bytes out. A decoder must repeat the
 * same contexts and updates in the same order, or every later bit goes astray.
 */
#include "view/step_coder.h"

namespace {

constexpr uint32_t PROBABILITY_BITS = 11;
constexpr uint32_t ONE = 1u << PROBABILITY_BITS;
constexpr uint32_t ADAPT_SHIFT = 5;
constexpr uint32_t TOP = 1u << 24;
constexpr size_t CONTEXTS = 16 * 16;
constexpr size_t TREE = 16;

struct RangeEncoder {
  uint64_t low = 0;
  uint32_t range = 0xFFFFFFFFu;
  uint8_t cache = 0;
  uint64_t cache_size = 1;
  std::vector<uint8_t> out;

  // A carry out of `low` reaches the bytes held back in `cache` (one byte
  // and a run of 0xFF behind it) before they are written.
  void shift_low() {
    // A low word from 0xFF000000 up without a carry could still be changed by a later one, so its
    // top byte is only counted in `cache_size`.
    if (static_cast<uint32_t>(low) < 0xFF000000u || (low >> 32) != 0) {
      const auto carry = static_cast<uint8_t>(low >> 32);
      uint8_t held = cache;
      do {
        out.push_back(static_cast<uint8_t>(held + carry));
        held = 0xFF;
      } while (--cache_size != 0);
      cache = static_cast<uint8_t>(low >> 24);
    }
    ++cache_size;
    low = (low & 0x00FFFFFFu) << 8;
  }

  void bit(uint16_t& probability, bool one) {
    // `probability` is that of a zero bit. Starting at 1024, the shifts keep it within 31 to 2017,
    // so neither part of the range is ever empty.
    const uint32_t bound = (range >> PROBABILITY_BITS) * probability;
    if (!one) {
      range = bound;
      probability = static_cast<uint16_t>(probability + ((ONE - probability) >> ADAPT_SHIFT));
    } else {
      low += bound;
      range -= bound;
      probability = static_cast<uint16_t>(probability - (probability >> ADAPT_SHIFT));
    }
    while (range < TOP) {
      range <<= 8;
      shift_low();
    }
  }

  void finish() {
    // Five shifts push out the held byte and the four bytes of `low`.
    for (int i = 0; i < 5; ++i) shift_low();
  }
};

}  // namespace

std::vector<uint8_t> code_steps(const std::vector<uint8_t>& codes, size_t robots) {
  RangeEncoder encoder;
  std::vector<uint16_t> probabilities(CONTEXTS * TREE, ONE / 2);
  std::vector<uint8_t> before(robots, 0), two_before(robots, 0);
  for (size_t at = 0; at < codes.size(); ++at) {
    const size_t robot = at % robots;
    const uint8_t code = codes[at];
    const size_t base = (size_t{before[robot]} * 16 + two_before[robot]) * TREE;
    size_t node = 1;
    for (int shift = 3; shift >= 0; --shift) {
      const bool one = ((code >> shift) & 1) != 0;
      encoder.bit(probabilities[base + node], one);
      // The leading 1 keeps prefixes of different lengths apart: code 5 (0101) uses nodes 1, 2, 5
      // and 10.
      node = node * 2 + (one ? 1 : 0);
    }
    two_before[robot] = before[robot];
    before[robot] = code;
  }
  encoder.finish();
  return std::move(encoder.out);
}
