#include "fleet/frozen_packages.h"

namespace {

// Directions 0 up, 1 down, 2 left, 3 right: d ^ 1 is the opposite one, and
// the two across d are 2 and 3 for an upright d, 0 and 1 otherwise.
int across(int direction, int which) { return (direction < 2 ? 2 : 0) + which; }

struct Frozen {
  const FleetGrid& grid;
  std::vector<uint8_t> held;  // per map index: a package of the set stands there

  bool blocked(int32_t cell) const { return cell == NO_CELL || held[static_cast<size_t>(cell)]; }

  // A push of the package at `cell` in `direction` at the same step as the
  // first push, where the package ahead of it may be moving away too.
  bool pushed_alongside(int32_t cell, int direction) const {
    return !blocked(neighbour(grid, cell, direction ^ 1)) && neighbour(grid, cell, direction) != NO_CELL;
  }

  // Whether the package at `cell` could be pushed in `direction` before any
  // other package of the set has moved: its robot stands behind it, where no
  // package of the set may be, and the cell ahead is free, or holds a package
  // of the set pushed across at that very step (pushed the same way, its
  // robot would have to stand where this package is).
  bool could_go_first(int32_t cell, int direction) const {
    if (blocked(neighbour(grid, cell, direction ^ 1))) return false;
    const int32_t ahead = neighbour(grid, cell, direction);
    if (ahead == NO_CELL) return false;
    if (!held[static_cast<size_t>(ahead)]) return true;
    return pushed_alongside(ahead, across(direction, 0)) || pushed_alongside(ahead, across(direction, 1));
  }
};

}  // namespace

std::vector<uint8_t> frozen_packages(const FleetGrid& grid, const std::vector<int32_t>& packages) {
  const int32_t cells = grid.height * grid.width;
  Frozen frozen{grid, std::vector<uint8_t>(static_cast<size_t>(cells), 0)};
  for (const int32_t cell : packages)
    if (cell < cells) frozen.held[static_cast<size_t>(cell)] = 1;
  // The largest set in which no package can move first: start from every
  // package and drop the ones that could, until none can.
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (const int32_t cell : packages) {
      if (cell >= cells || !frozen.held[static_cast<size_t>(cell)]) continue;
      for (int direction = 0; direction < 4; ++direction) {
        if (!frozen.could_go_first(cell, direction)) continue;
        frozen.held[static_cast<size_t>(cell)] = 0;
        dropped = true;
        break;
      }
    }
  }
  std::vector<uint8_t> result(packages.size(), 0);
  for (size_t i = 0; i < packages.size(); ++i)
    result[i] = packages[i] < cells && frozen.held[static_cast<size_t>(packages[i])];
  return result;
}
