#include "planner/side_groups.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr int32_t REST = -2;

size_t at(int32_t cell) { return static_cast<size_t>(cell); }

// Removing `around` leaves one part for every depth-first child whose subtree
// has no back edge above `around`, and one part ("the rest") for everything else
// of its connected part. Returns that child, or REST.
int32_t part_of(const SideGroups& groups, const std::vector<int32_t>& neighbours, int32_t around, int32_t cell) {
  const int32_t entry = groups.order[at(cell)];
  for (int side = 0; side < 4; ++side) {
    const int32_t child = neighbours[at(around) * 4 + static_cast<size_t>(side)];
    if (child == NO_CELL || groups.parent[at(child)] != around) continue;
    if (groups.low[at(child)] < groups.order[at(around)]) continue;
    if (groups.order[at(child)] <= entry && entry < groups.subtree_end[at(child)]) return child;
  }
  return REST;
}

}  // namespace

void build_side_groups(SideGroups& groups, const std::vector<uint8_t>& free, const std::vector<int32_t>& neighbours,
                       int32_t cells) {
  const size_t n = at(cells);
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
    if (free[at(root)] == 0 || groups.order[at(root)] != -1) continue;
    groups.order[at(root)] = groups.low[at(root)] = timer++;
    groups.component[at(root)] = root;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      Frame& top = stack.back();
      const int32_t cell = top.cell;
      if (top.next_side < 4) {
        const int32_t next = neighbours[at(cell) * 4 + static_cast<size_t>(top.next_side++)];
        if (next == NO_CELL) continue;
        if (groups.order[at(next)] == -1) {
          groups.parent[at(next)] = cell;
          groups.order[at(next)] = groups.low[at(next)] = timer++;
          groups.component[at(next)] = root;
          stack.push_back({next, 0});
        } else if (next != groups.parent[at(cell)]) {
          groups.low[at(cell)] = std::min(groups.low[at(cell)], groups.order[at(next)]);
        }
        continue;
      }
      stack.pop_back();
      groups.subtree_end[at(cell)] = timer;
      const int32_t up = groups.parent[at(cell)];
      if (up != NO_CELL) groups.low[at(up)] = std::min(groups.low[at(up)], groups.low[at(cell)]);
    }
  }

  for (int32_t cell = 0; cell < cells; ++cell) {
    if (free[at(cell)] == 0) continue;
    std::array<int32_t, 4> part{};
    for (int side = 0; side < 4; ++side) {
      const int32_t next = neighbours[at(cell) * 4 + static_cast<size_t>(side)];
      if (next == NO_CELL) continue;
      part[static_cast<size_t>(side)] = part_of(groups, neighbours, cell, next);
      for (int first = 0; first <= side; ++first) {
        const int32_t other = neighbours[at(cell) * 4 + static_cast<size_t>(first)];
        if (other != NO_CELL && part[static_cast<size_t>(first)] == part[static_cast<size_t>(side)]) {
          groups.side_group[at(cell) * 4 + static_cast<size_t>(side)] = static_cast<uint8_t>(first);
          break;
        }
      }
    }
  }
}

uint8_t side_group_of(const SideGroups& groups, const std::vector<int32_t>& neighbours, int32_t around, int32_t cell) {
  if (groups.component[at(cell)] != groups.component[at(around)]) return NO_SIDE;
  const int32_t part = part_of(groups, neighbours, around, cell);
  for (int side = 0; side < 4; ++side) {
    const int32_t next = neighbours[at(around) * 4 + static_cast<size_t>(side)];
    if (next != NO_CELL && part_of(groups, neighbours, around, next) == part) return static_cast<uint8_t>(side);
  }
  return NO_SIDE;
}
