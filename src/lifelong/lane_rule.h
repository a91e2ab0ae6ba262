// One-way lanes for packages, read from the map's structure: a cell where a
// package can move along one axis only (its neighbours along the other are
// not both open, so no robot can push it that way: a one-wide corridor, or
// a row along a wall) lets packages be pushed into and out of it one way
// only, the rows of such cells taking east and west by turns and the columns
// south and north by turns, like the streets of a grid town. Only on a map
// of lanes: most such cells lie in straight runs of four or more. Two packages
// then never meet head on in a lane, where neither pusher could ever get
// round. The rule is given only when it keeps every cell a package could be
// pushed to (robot always behind it) reachable exactly as on the free map;
// otherwise it is empty and every push is allowed.
#pragma once

#include <cstdint>
#include <vector>

#include "documents/competition.h"

// Per cell, the headings (bit i for HEADINGS[i]) a package may be pushed in
// while it enters or leaves the cell; empty allows every push.
using LaneRule = std::vector<uint8_t>;

LaneRule one_way_lanes(const CompetitionMap& map);

// Per cell, what turning a package there costs beyond its robot's walk round it: `cost` on a cell
// where a package moves along one axis only or beside two or more such cells (a crossing of
// one-wide aisles, where the walk round runs back down an aisle that the packages behind may close
// for good), 0 elsewhere.
std::vector<uint8_t> tight_turns(const CompetitionMap& map, uint8_t cost);

inline bool push_allowed(const LaneRule& lanes, int32_t from, int32_t to, int heading) {
  if (lanes.empty()) return true;
  const uint8_t bit = static_cast<uint8_t>(1u << heading);
  return (lanes[static_cast<size_t>(from)] & bit) && (lanes[static_cast<size_t>(to)] & bit);
}
