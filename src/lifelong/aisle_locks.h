// One-way traffic of packages in the tight aisles of a map, chosen as the
// packages come: a tight cell lies in no 2 x 2 block of open cells, so two
// packages pushed head on along a straight line of tight cells can never get
// past each other, and their robots, shut in behind them, never round them.
// A line (two or more tight cells in a row along one axis: down the columns,
// and when asked along the rows too) carries packages one way at a time: a
// push into or along a line against the way of another package moving in it
// is refused; a line whose packages have left, or stood still HELD_STEPS
// steps, takes either way again. On a map without tight lines nothing is refused.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "documents/competition.h"

// A package still this long holds no way: it may be held in a knot for good, and the line would stop
// every package that comes the other way behind it.
inline constexpr int32_t HELD_STEPS = 20;

struct AisleLocks {
  std::vector<int32_t> line;                  // per cell * 2 + axis (0 rows up and down, 1 left and right): -1 for none
  std::vector<std::array<int32_t, 2>> going;  // per line: packages taking it the first and the second way
  std::vector<int32_t> taken;                 // per robot: line * 2 + way its package moves along, or -1
  std::vector<int32_t> still;                 // per robot: steps its package has stood still
};

AisleLocks aisle_locks(const CompetitionMap& map, size_t robots, bool rows_too);

// Whether robot `id` may push its package onto `to` in `heading` (index into HEADINGS).
bool push_keeps_way(const AisleLocks& locks, int32_t id, int32_t to, int heading);

// Counts a push that the step may take (`delta` 1) or has given up (-1), so
// that two packages entering one line from its two ends in one step do not
// both go.
void count_push(AisleLocks& locks, int32_t id, int32_t to, int heading, int32_t delta);

// After a step: each package's line and way from the push it took (a package
// that stood keeps them; one that left the map has none), counted afresh.
// `before` and `after` hold every robot's package cell (-1 for none).
void note_pushes(AisleLocks& locks, const CompetitionMap& map, const std::vector<int32_t>& before,
                 const std::vector<int32_t>& after);
