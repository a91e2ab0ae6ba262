// Where a fleet path may end: the one rule every search of the fleet asks.
// A plan holds for good (each robot stays on the cells its path ends on for
// ever after) or up to the last step of a planning window (the next window
// plans on from wherever the robots stand). A path may end at the window's
// last step anywhere; before it only with its package (when it has one) on
// its goal and each of its cells staying clear from then on.
#pragma once

#include <cstdint>
#include <limits>

// The last step a plan answers for: FOR_GOOD, or a planning window's last step.
inline constexpr int32_t FOR_GOOD = std::numeric_limits<int32_t>::max();

struct PathHorizon {
  int32_t last_step = FOR_GOOD;
};

// Whether a body may stand on a cell from `time` on: every other robot's
// passing claim on it comes before `time` (`latest_claim`), and no other
// robot rests there within the horizon (`rests_from`, FOR_GOOD when none
// does). Only the cell's latest claim is known, so a claim past the window
// counts as well, which errs on the safe side.
inline bool stays_clear(int32_t time, int32_t latest_claim, int32_t rests_from, PathHorizon horizon = {}) {
  return latest_claim < time && (rests_from == FOR_GOOD || rests_from > horizon.last_step);
}

// Whether a path may end at `time` with its robot on `robot` and, when it
// `carries` a package to `goal`, the package on `package`; `clear(cell)`
// says whether a body may stand on the cell from `time` on, by stays_clear
// over the search's own table of who holds a cell when.
template <class Clear>
bool path_may_end_at(int32_t time, PathHorizon horizon, bool carries, int32_t goal, int32_t robot, int32_t package,
                     Clear clear) {
  if (time >= horizon.last_step) return true;
  if (!carries) return clear(robot);
  return package == goal && clear(package) && clear(robot);
}
