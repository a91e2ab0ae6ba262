// The open list of the timed searches gives up its entries in the order of
// the plain heap it stands for (lowest priority, then the later time, then
// the earlier node), whether priorities fall inside its window or outside,
// above or below, and when it empties and fills again between pushes.
#include <gtest/gtest.h>

#include <vector>

#include "fleet/search_loop.h"
#include "model/random.h"

namespace {

struct OrderCase {
  const char* name;
  int32_t lowest;  // priorities drawn from [lowest, lowest + spread)
  int32_t spread;
  int32_t times;  // times drawn from [0, times)
  int pushes_per_pop;
};

TEST(OpenList, GivesUpEntriesInTheHeapsOrder) {
  const OrderCase cases[] = {
      {"one priority, ties on time", 40, 1, 3, 2},
      {"inside the window", 100, 60, 50, 3},
      {"far beyond the window and below its start", 5000, 4 * static_cast<int32_t>(OPEN_WINDOW), 20, 2},
      {"emptied between pushes", 0, 3000, 10, 1},
  };
  for (const auto& c : cases) {
    SplitMix64 random{static_cast<uint64_t>(c.spread) * 31 + static_cast<uint64_t>(c.pushes_per_pop)};
    TimedScratch::Open lists;
    std::vector<TimedScratch::Entry> heap;
    int32_t node = 0;
    for (int round = 0; round < 3; ++round) {
      open_clear(lists);
      heap.clear();
      for (int step = 0; step < 2000; ++step) {
        for (int push = 0; push < c.pushes_per_pop; ++push) {
          const TimedScratch::Entry entry{c.lowest + static_cast<int32_t>(random.below(static_cast<uint64_t>(c.spread))),
                                          static_cast<int32_t>(random.below(static_cast<uint64_t>(c.times))), node++};
          open_push(lists, entry);
          open_push(heap, entry);
        }
        // Pop one more now and then, so that the lists run dry and start again.
        for (int pop = 0; pop < 1 + static_cast<int>(random.below(2)) && !open_empty(heap); ++pop) {
          ASSERT_FALSE(open_empty(lists)) << c.name;
          const TimedScratch::Entry want = open_pop(heap), got = open_pop(lists);
          ASSERT_EQ(got.priority, want.priority) << c.name << " " << step;
          ASSERT_EQ(got.time, want.time) << c.name << " " << step;
          ASSERT_EQ(got.node, want.node) << c.name << " " << step;
        }
        EXPECT_EQ(open_empty(lists), open_empty(heap)) << c.name;
      }
    }
  }
}

}  // namespace
