// A table of entries of which a search writes only a few: storage comes in
// blocks of BLOCK_ENTRIES entries, taken from one pool the first time an entry
// of the block is written, so memory follows what the search reached, not the
// size of the map. An entry never written reads as the array's blank value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t BLOCK_SHIFT = 8;
inline constexpr size_t BLOCK_ENTRIES = size_t{1} << BLOCK_SHIFT;
inline constexpr uint32_t NO_BLOCK = 0xFFFFFFFF;

template <class Value>
struct BlockArray {
  Value blank{};
  std::vector<uint32_t> blocks;  // per block: its number in the pool, or NO_BLOCK
  std::vector<Value> pool;       // BLOCK_ENTRIES entries per block, in the order they were first written
};

// Makes every one of `size` entries read `blank`; keeps the pool's storage.
template <class Value>
void reset_blocks(BlockArray<Value>& array, size_t size, Value blank) {
  array.blank = blank;
  array.blocks.assign((size + BLOCK_ENTRIES - 1) >> BLOCK_SHIFT, NO_BLOCK);
  array.pool.clear();
}

template <class Value>
Value block_value(const BlockArray<Value>& array, size_t at) {
  const uint32_t block = array.blocks[at >> BLOCK_SHIFT];
  if (block == NO_BLOCK) return array.blank;
  return array.pool[(size_t{block} << BLOCK_SHIFT) | (at & (BLOCK_ENTRIES - 1))];
}

// The entry to write; valid until another block is taken.
template <class Value>
Value& block_entry(BlockArray<Value>& array, size_t at) {
  uint32_t& block = array.blocks[at >> BLOCK_SHIFT];
  if (block == NO_BLOCK) {
    block = static_cast<uint32_t>(array.pool.size() >> BLOCK_SHIFT);
    array.pool.resize(array.pool.size() + BLOCK_ENTRIES, array.blank);
  }
  return array.pool[(size_t{block} << BLOCK_SHIFT) | (at & (BLOCK_ENTRIES - 1))];
}
