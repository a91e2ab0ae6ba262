#include "planner/side_walks.h"

#include <algorithm>

namespace {

// Cells one search may reach before it stops: enough for the walks around a
// wall's end, while a cell beside a long wall costs no more than that.
constexpr size_t MOST_REACHED = 1024;

// A walk between adjacent sides takes two steps at least, between opposite
// sides four; whether the cells of such a shortest walk are free settles most pairs.
bool shortest_walk_free(const std::vector<CellCode>& neighbours, CellCode cell, Direction a, Direction b) {
  const CellCode from = neighbour_in(neighbours, cell, a);
  if (b != opposite(a)) return neighbour_in(neighbours, from, b) != NO_CELL;
  const CellCode to = neighbour_in(neighbours, cell, b);
  for (const Direction around : DIRECTIONS) {
    if (around == a || around == b) continue;
    const CellCode beside = neighbour_in(neighbours, cell, around);
    if (beside != NO_CELL && neighbour_in(neighbours, from, around) != NO_CELL &&
        neighbour_in(neighbours, to, around) != NO_CELL)
      return true;
  }
  return false;
}

// The searches' storage, freed once the walks are built.
struct Searches {
  std::vector<int32_t> seen;   // per cell: the number of the last search that reached it
  std::vector<int32_t> depth;  // per cell: the steps that search needed to reach it
  std::vector<CellCode> queue;
};

// Breadth-first from side `from` of `cell`, never entering `cell`, until every
// side marked in `wanted` is reached or MOST_REACHED cells are; writes the
// pairs' values.
void search_from(SideWalks& walks, Searches& searches, const std::vector<CellCode>& neighbours, CellCode cell,
                 Direction from, const std::array<bool, 4>& wanted, int32_t mark) {
  std::vector<CellCode>& queue = searches.queue;
  queue.clear();
  const CellCode start = neighbour_in(neighbours, cell, from);
  searches.seen[slot(cell)] = mark;  // never entered
  searches.seen[slot(start)] = mark;
  searches.depth[slot(start)] = 0;
  queue.push_back(start);
  auto missing = [&] {
    for (const Direction side : DIRECTIONS)
      if (wanted[direction_index(side)] && searches.seen[slot(neighbour_in(neighbours, cell, side))] != mark)
        return true;
    return false;
  };
  size_t head = 0;
  for (; head < queue.size() && queue.size() < MOST_REACHED && missing(); ++head) {
    const CellCode at = queue[head];
    for (const Direction direction : DIRECTIONS) {
      const CellCode next = neighbour_in(neighbours, at, direction);
      if (next == NO_CELL || searches.seen[slot(next)] == mark) continue;
      searches.seen[slot(next)] = mark;
      searches.depth[slot(next)] = searches.depth[slot(at)] + 1;
      queue.push_back(next);
    }
  }
  // Every cell as near as the last one taken from the queue has been reached,
  // so a side not reached lies at least one step further.
  const int32_t deepest = head == 0 ? 0 : searches.depth[slot(queue[head - 1])];
  for (const Direction side : DIRECTIONS) {
    if (!wanted[direction_index(side)]) continue;
    const CellCode target = neighbour_in(neighbours, cell, side);
    const int32_t steps = searches.seen[slot(target)] == mark ? searches.depth[slot(target)] : deepest + 1;
    const int32_t least = side == opposite(from) ? 4 : 2;
    walks.values[side_pair_slot(cell, from, side)] =
        static_cast<uint8_t>(std::min<int32_t>(SIDE_WALK_CAP, std::max(least, steps)));
  }
}

}  // namespace

bool build_side_walks(SideWalks& walks, const SideGroups& groups, const std::vector<CellCode>& neighbours,
                      int32_t cells, CallStop* stop) {
  walks.values.assign(slot(cells) * 6, 0);
  Searches searches;
  searches.seen.assign(slot(cells), -1);
  searches.depth.assign(slot(cells), 0);
  int32_t mark = 0;
  for (CellCode cell = 0; cell < cells; ++cell) {
    if (stop && stop_now(*stop, static_cast<uint64_t>(cell))) return false;
    if (groups.component[slot(cell)] == NO_CELL) continue;
    for (const Direction from : DIRECTIONS) {
      const uint8_t group = groups.side_group[side_slot(cell, from)];
      if (group == NO_SIDE) continue;
      std::array<bool, 4> wanted{};
      bool any = false;
      for (const Direction to : DIRECTIONS) {
        if (direction_index(to) <= direction_index(from) || groups.side_group[side_slot(cell, to)] != group) continue;
        if (shortest_walk_free(neighbours, cell, from, to)) {
          walks.values[side_pair_slot(cell, from, to)] = to == opposite(from) ? 4 : 2;
          continue;
        }
        wanted[direction_index(to)] = true;
        any = true;
      }
      if (any) search_from(walks, searches, neighbours, cell, from, wanted, mark++);
    }
  }
  return true;
}
