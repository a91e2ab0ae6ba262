/*
 * Works out, for each free cell, which of its open sides stay connected to one another once that
 * cell is removed, from one depth-first pass instead of a flood fill per cell. The build numbers
 * the cells, then compares the parts its neighbours fall in; side_group_of answers the same for a
 * cell further away from the same arrays, so it needs a build that returned true. Both name a
 * group by its first side in DIRECTIONS order, so their results compare directly.
 */
#include "planner/side_groups.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr int32_t REST = -2;

// Removing `around` leaves one part for every depth-first child whose subtree
// has no back edge above `around`, and one part ("the rest") for everything else
// of its connected part. Returns that child, or REST.
int32_t part_of(const SideGroups& groups, const std::vector<CellCode>& neighbours, int32_t around, int32_t cell) {
  const int32_t entry = groups.order[slot(cell)];
  for (const Direction side : DIRECTIONS) {
    const CellCode child = neighbour_in(neighbours, around, side);
    if (child == NO_CELL || groups.parent[slot(child)] != around) continue;
    // Equality still separates the child, as its highest way back ends on the removed cell. In a
    // corridor numbered 0, 1, 2, removing 1 gives child 2 (low 2) its own part; in a 2 by 2 ring
    // the child's low is 0, so it joins the rest.
    if (groups.low[slot(child)] < groups.order[slot(around)]) continue;
    if (groups.order[slot(child)] <= entry && entry < groups.subtree_end[slot(child)]) return child;
  }
  return REST;
}

}  // namespace

bool build_side_groups(SideGroups& groups, const std::vector<uint8_t>& free, const std::vector<CellCode>& neighbours,
                       int32_t cells, CallStop* stop) {
  const size_t n = slot(cells);
  groups.component.assign(n, NO_CELL);
  groups.order.assign(n, -1);
  groups.subtree_end.assign(n, -1);
  groups.low.assign(n, -1);
  groups.parent.assign(n, NO_CELL);
  groups.side_group.assign(n * 4, NO_SIDE);

  struct Frame {
    int32_t cell;
    int32_t next_side;
  };
  std::vector<Frame> stack;
  int32_t timer = 0;
  for (int32_t root = 0; root < cells; ++root) {
    if (free[slot(root)] == 0 || groups.order[slot(root)] != -1) continue;
    groups.order[slot(root)] = groups.low[slot(root)] = timer++;
    groups.component[slot(root)] = root;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      Frame& top = stack.back();
      // Copied because a push below may reallocate the stack and leave `top` dangling.
      const int32_t cell = top.cell;
      if (top.next_side < 4) {
        const CellCode next = neighbour_in(neighbours, cell, DIRECTIONS[static_cast<size_t>(top.next_side++)]);
        if (next == NO_CELL) continue;
        if (groups.order[slot(next)] == -1) {
          // Stopping leaves the arrays half filled; the next build resets them.
          if (stop && stop_now(*stop, static_cast<uint64_t>(timer))) return false;
          groups.parent[slot(next)] = cell;
          groups.order[slot(next)] = groups.low[slot(next)] = timer++;
          groups.component[slot(next)] = root;
          stack.push_back({next, 0});
        } else if (next != groups.parent[slot(cell)]) {
          groups.low[slot(cell)] = std::min(groups.low[slot(cell)], groups.order[slot(next)]);
        }
        continue;
      }
      stack.pop_back();
      // Descendants hold exactly the orders from the cell's own up to, not including, this one.
      groups.subtree_end[slot(cell)] = timer;
      const int32_t up = groups.parent[slot(cell)];
      if (up != NO_CELL) groups.low[slot(up)] = std::min(groups.low[slot(up)], groups.low[slot(cell)]);
    }
  }

  for (int32_t cell = 0; cell < cells; ++cell) {
    if (stop && stop_now(*stop, static_cast<uint64_t>(cell))) return false;
    if (free[slot(cell)] == 0) continue;
    std::array<int32_t, 4> part{};
    for (const Direction side : DIRECTIONS) {
      const CellCode next = neighbour_in(neighbours, cell, side);
      if (next == NO_CELL) continue;
      part[direction_index(side)] = part_of(groups, neighbours, cell, next);
      for (const Direction first : DIRECTIONS) {
        const CellCode other = neighbour_in(neighbours, cell, first);
        // Absent sides keep part 0, which is also a valid cell code, hence the NO_CELL test.
        if (other != NO_CELL && part[direction_index(first)] == part[direction_index(side)]) {
          groups.side_group[side_slot(cell, side)] = static_cast<uint8_t>(first);
          break;
        }
        if (first == side) break;
      }
    }
  }
  return true;
}

uint8_t side_group_of(const SideGroups& groups, const std::vector<CellCode>& neighbours, int32_t around, int32_t cell) {
  // Without this, part_of would count a cell of another component as the rest.
  if (groups.component[slot(cell)] != groups.component[slot(around)]) return NO_SIDE;
  const int32_t part = part_of(groups, neighbours, around, cell);
  for (const Direction side : DIRECTIONS) {
    const CellCode next = neighbour_in(neighbours, around, side);
    if (next != NO_CELL && part_of(groups, neighbours, around, next) == part) return static_cast<uint8_t>(side);
  }
  return NO_SIDE;
}
