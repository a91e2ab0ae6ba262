// The one rule for where a fleet path may end: for good, only with the
// package home and both cells clear of every later claim and rest; within
// a window, rests after its last step do not count, and at that step a path
// may end anywhere.
#include <gtest/gtest.h>

#include "fleet/path_end.h"

namespace {

struct ClearCase {
  const char* name;
  int32_t time;
  int32_t latest_claim;
  int32_t rests_from;
  PathHorizon horizon;
  bool clear;
};

TEST(PathEnd, ACellStaysClearWhenNoOneComesWithinTheHorizon) {
  const ClearCase cases[] = {
      {"nobody comes", 5, -1, FOR_GOOD, {}, true},
      {"passed before", 5, 4, FOR_GOOD, {}, true},
      {"passed at that step", 5, 5, FOR_GOOD, {}, false},
      {"passed later", 5, 9, FOR_GOOD, {}, false},
      {"someone rests there later, for good", 5, -1, 20, {}, false},
      {"someone rests there after the window", 5, -1, 20, {.last_step = 10}, true},
      {"someone rests there within the window", 5, -1, 8, {.last_step = 10}, false},
      {"a later claim counts within a window too", 5, 12, FOR_GOOD, {.last_step = 10}, false},
  };
  for (const ClearCase& c : cases)
    EXPECT_EQ(stays_clear(c.time, c.latest_claim, c.rests_from, c.horizon), c.clear) << c.name;
}

struct EndCase {
  const char* name;
  int32_t time;
  PathHorizon horizon;
  bool carries;
  int32_t robot;
  int32_t package;
  bool ends;
};

TEST(PathEnd, APathEndsWithItsPackageHomeOnClearCellsOrAtTheWindowsEnd) {
  // Goal 3; cell 7 is held later, every other cell is clear.
  const auto clear = [](int32_t cell) { return cell != 7; };
  const EndCase cases[] = {
      {"package home, both cells clear", 4, {}, true, 2, 3, true},
      {"package not home", 4, {}, true, 2, 5, false},
      {"package home, robot on a held cell", 4, {}, true, 7, 3, false},
      {"no package, on a clear cell", 4, {}, false, 2, 2, true},
      {"no package, on a held cell", 4, {}, false, 7, 7, false},
      {"within the window, package not home", 4, {.last_step = 6}, true, 2, 5, false},
      {"at the window's last step, anywhere", 6, {.last_step = 6}, true, 7, 5, true},
      {"past the window's last step, anywhere", 7, {.last_step = 6}, false, 7, 7, true},
  };
  for (const EndCase& c : cases)
    EXPECT_EQ(path_may_end_at(c.time, c.horizon, c.carries, 3, c.robot, c.package, clear), c.ends) << c.name;
}

}  // namespace
