// A table of entries of which a search writes only a few: storage comes in
// blocks of BLOCK_ENTRIES entries, taken from one pool the first time an entry
// of the block is written, so memory follows what the search reached, not the
// size of the map. An entry never written reads as the array's blank value.
// A small table is kept whole instead, every entry in the pool in entry
// order, which reads faster.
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
  bool whole = false;
  std::vector<uint32_t> blocks;  // per block: its number in the pool, or NO_BLOCK; empty when whole
  std::vector<Value> pool;       // BLOCK_ENTRIES entries per block, in the order they were first written
};

// Makes every one of `size` entries read `blank`, whole or in blocks; keeps the pool's storage.
template <class Value>
void reset_blocks(BlockArray<Value>& array, size_t size, Value blank, bool whole) {
  array.blank = blank;
  array.whole = whole;
  if (whole) {
    array.blocks.clear();
    array.pool.assign(size, blank);
    return;
  }
  array.blocks.assign((size + BLOCK_ENTRIES - 1) >> BLOCK_SHIFT, NO_BLOCK);
  array.pool.clear();
}

template <class Value>
Value block_value(const BlockArray<Value>& array, size_t at) {
  if (array.whole) [[likely]]
    return array.pool[at];
  const uint32_t block = array.blocks[at >> BLOCK_SHIFT];
  if (block == NO_BLOCK) return array.blank;
  return array.pool[(size_t{block} << BLOCK_SHIFT) | (at & (BLOCK_ENTRIES - 1))];
}

// Gives block number `block` its storage, blank; returns its number in the pool.
template <class Value>
[[gnu::noinline]] uint32_t take_block(BlockArray<Value>& array, size_t block) {
  const auto taken = static_cast<uint32_t>(array.pool.size() >> BLOCK_SHIFT);
  array.pool.resize(array.pool.size() + BLOCK_ENTRIES, array.blank);
  array.blocks[block] = taken;
  return taken;
}

// Entry `at` to write, followed by the other entries of its block, up to the
// block's end; valid until another block is taken.
template <class Value>
Value* block_span(BlockArray<Value>& array, size_t at) {
  if (array.whole) return array.pool.data() + at;
  uint32_t block = array.blocks[at >> BLOCK_SHIFT];
  if (block == NO_BLOCK) [[unlikely]]
    block = take_block(array, at >> BLOCK_SHIFT);
  return array.pool.data() + ((size_t{block} << BLOCK_SHIFT) | (at & (BLOCK_ENTRIES - 1)));
}

// The entry to write; valid until another block is taken.
template <class Value>
Value& block_entry(BlockArray<Value>& array, size_t at) {
  return *block_span(array, at);
}
