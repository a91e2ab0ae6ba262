// The moves of one robot in one step on the fleet grid, the same for every
// search that plans robots one at a time or in pairs: a wait, a walk to a
// free neighbour (its package stays), or a step onto its package's cell
// that pushes the package one cell further, in the order wait, up, down,
// left, right. What may be entered at the next step is the search's to say.
#pragma once

#include <cstdint>

#include "fleet/fleet_grid.h"

// `pushing` when the robot has a package (`package` is then its cell; for a
// robot without one, package == robot). The search's checks are asked in
// this order, each only after the ones before it passed, so that a check
// that counts what stands in the way counts the same things in every search:
// - may_wait(): the robot and its package may stay where they are;
// - may_enter(from, to): the robot may step from `from` onto `to` (no one there, no swap);
// - package_may_stay(): the package may stay while the robot walks;
// - package_may_enter(from, to): the pushed package may move from `from` onto `to`.
// `visit(robot, package)` gets the cells after each move allowed.
template <class MayWait, class MayEnter, class PackageMayStay, class PackageMayEnter, class Visit>
void for_each_move(const FleetGrid& grid, bool pushing, int32_t robot, int32_t package, MayWait may_wait,
                   MayEnter may_enter, PackageMayStay package_may_stay, PackageMayEnter package_may_enter,
                   Visit visit) {
  if (may_wait()) visit(robot, pushing ? package : robot);
  for (int direction = 0; direction < 4; ++direction) {
    const int32_t cell = neighbour(grid, robot, direction);
    if (cell == FLEET_NO_CELL || !may_enter(robot, cell)) continue;
    if (!pushing) {
      visit(cell, cell);
    } else if (cell != package) {
      if (package_may_stay()) visit(cell, package);
    } else {
      const int32_t beyond = neighbour(grid, package, direction);
      if (beyond != FLEET_NO_CELL && package_may_enter(package, beyond)) visit(cell, beyond);
    }
  }
}
