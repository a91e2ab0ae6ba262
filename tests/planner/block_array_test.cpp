// The block array: entries never written read blank, written entries keep
// their values across blocks taken later, and a reset forgets every block.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "planner/block_array.h"

namespace {

TEST(BlockArray, KeepsWrittenEntriesAcrossBlocks) {
  const size_t size = BLOCK_ENTRIES * 5 + 3;  // the last block is partial
  BlockArray<int32_t> array;
  reset_blocks(array, size, int32_t{-1}, false);
  // Written out of block order, so that pool order differs from entry order.
  const std::vector<size_t> written = {size - 1, 0, BLOCK_ENTRIES * 3 + 7, BLOCK_ENTRIES - 1, BLOCK_ENTRIES, 1};
  for (const size_t at : written) block_entry(array, at) = static_cast<int32_t>(at) * 10;
  for (size_t at = 0; at < size; ++at) {
    bool is_written = false;
    for (const size_t w : written) is_written = is_written || w == at;
    ASSERT_EQ(block_value(array, at), is_written ? static_cast<int32_t>(at) * 10 : -1) << "entry " << at;
  }
  // Blocks 0, 1, 3 and 5 were written; blocks 2 and 4 take no storage.
  EXPECT_EQ(array.pool.size(), 4 * BLOCK_ENTRIES);

  reset_blocks(array, size, int32_t{7}, false);
  for (const size_t at : written) EXPECT_EQ(block_value(array, at), 7) << "entry " << at;
  block_entry(array, BLOCK_ENTRIES * 2) = 1;
  EXPECT_EQ(block_value(array, BLOCK_ENTRIES * 2 + 1), 7);
  EXPECT_EQ(block_value(array, BLOCK_ENTRIES * 2), 1);
}

}  // namespace
