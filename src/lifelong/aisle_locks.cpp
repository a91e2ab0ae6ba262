/*
 * Finds the straight tight runs of a map once, then tracks which way packages move through each.
 * aisle_locks builds the line table and empty counters, and way_of packs a line and a way into one
 * number that the other functions share. Within a step push_keeps_way reads the counts and
 * count_push shifts them provisionally; note_pushes afterwards rebuilds them from the cells the
 * packages really reached.
 */
#include "lifelong/aisle_locks.h"

#include "lifelong/grid_moves.h"

namespace {

bool open_cell(const CompetitionMap& map, int32_t row, int32_t column) {
  // The bounds are tested first so that map.free is not read outside the grid; cells beyond the
  // edge count as closed, so an aisle along the border can be tight.
  return row >= 0 && row < map.height && column >= 0 && column < map.width &&
         map.free[static_cast<size_t>(row * map.width + column)] != 0;
}

// Whether an open cell lies in no 2 x 2 block of open cells.
bool tight(const CompetitionMap& map, int32_t row, int32_t column) {
  for (int32_t dr = -1; dr <= 0; ++dr)
    for (int32_t dc = -1; dc <= 0; ++dc)
      if (open_cell(map, row + dr, column + dc) && open_cell(map, row + dr + 1, column + dc) &&
          open_cell(map, row + dr, column + dc + 1) && open_cell(map, row + dr + 1, column + dc + 1))
        return false;
  return true;
}

int axis_of(int heading) { return heading / 2; }

// The line and way a push onto `to` in `heading` takes, or -1 off every line.
int32_t way_of(const AisleLocks& locks, int32_t to, int heading) {
  const int32_t line = locks.line[static_cast<size_t>(to) * 2 + static_cast<size_t>(axis_of(heading))];
  return line < 0 ? -1 : line * 2 + heading % 2;
}

}  // namespace

AisleLocks aisle_locks(const CompetitionMap& map, size_t robots, bool rows_too) {
  AisleLocks locks;
  const size_t cells = static_cast<size_t>(map.height) * static_cast<size_t>(map.width);
  locks.line.assign(cells * 2, -1);
  std::vector<uint8_t> is_tight(cells, 0);
  for (int32_t row = 0; row < map.height; ++row)
    for (int32_t column = 0; column < map.width; ++column)
      is_tight[static_cast<size_t>(row * map.width + column)] = open_cell(map, row, column) && tight(map, row, column);
  // Ids run on across both axes, so a line id alone picks its entry in going.
  int32_t lines = 0;
  // Axis 0 runs down the columns, axis 1 along the rows; a run of one cell is no line.
  for (int axis = 0; axis < (rows_too ? 2 : 1); ++axis) {
    const int32_t outer = axis == 0 ? map.width : map.height;
    const int32_t inner = axis == 0 ? map.height : map.width;
    for (int32_t o = 0; o < outer; ++o) {
      int32_t start = 0;
      while (start < inner) {
        const auto cell_at = [&](int32_t i) { return axis == 0 ? i * map.width + o : o * map.width + i; };
        if (!is_tight[static_cast<size_t>(cell_at(start))]) {
          ++start;
          continue;
        }
        int32_t end = start;
        while (end < inner && is_tight[static_cast<size_t>(cell_at(end))]) ++end;
        if (end - start >= 2) {
          for (int32_t i = start; i < end; ++i)
            locks.line[static_cast<size_t>(cell_at(i)) * 2 + static_cast<size_t>(axis)] = lines;
          ++lines;
        }
        start = end;
      }
    }
  }
  locks.going.assign(static_cast<size_t>(lines), {0, 0});
  locks.taken.assign(robots, -1);
  locks.still.assign(robots, 0);
  return locks;
}

bool push_keeps_way(const AisleLocks& locks, int32_t id, int32_t to, int heading) {
  const int32_t way = way_of(locks, to, heading);
  const int32_t mine = locks.taken[static_cast<size_t>(id)];
  if (way < 0 || mine == way) return true;
  const int32_t against = way ^ 1;
  const int32_t others = locks.going[static_cast<size_t>(against / 2)][static_cast<size_t>(against % 2)] -
                         (mine == against ? 1 : 0);
  return others == 0;
}

void count_push(AisleLocks& locks, int32_t id, int32_t to, int heading, int32_t delta) {
  const int32_t way = way_of(locks, to, heading);
  // A push along the way already in taken leaves the counts alone for either delta, so taking and
  // giving up the same push cancel out as long as taken is unchanged between them.
  if (way < 0 || way == locks.taken[static_cast<size_t>(id)]) return;
  locks.going[static_cast<size_t>(way / 2)][static_cast<size_t>(way % 2)] += delta;
}

void note_pushes(AisleLocks& locks, const CompetitionMap& map, const std::vector<int32_t>& before,
                 const std::vector<int32_t>& after) {
  for (auto& count : locks.going) count = {0, 0};
  for (size_t id = 0; id < after.size(); ++id) {
    int32_t& taken = locks.taken[id];
    const int32_t from = before[id];
    const int32_t to = after[id];
    if (to == NOWHERE || from == NOWHERE) {
      taken = -1;
    } else if (from != to) {
      taken = -1;
      // The heading is recovered by trying all four; a jump to a cell that is no neighbour matches
      // none and leaves -1.
      for (int heading = 0; heading < 4; ++heading)
        if (next_cell(map, from, HEADINGS[static_cast<size_t>(heading)]) == to) taken = way_of(locks, to, heading);
    } else if (taken >= 0) {
      // A package the caller's own state put elsewhere keeps no way it is not on.
      bool on_line = false;
      for (size_t axis = 0; axis < 2; ++axis) on_line |= locks.line[static_cast<size_t>(to) * 2 + axis] == taken / 2;
      if (!on_line) taken = -1;
    }
    locks.still[id] = from == to ? locks.still[id] + 1 : 0;
    // With HELD_STEPS at 20, a package still counts at 19 steps stood and drops out at 20, though
    // its taken entry remains.
    if (taken >= 0 && locks.still[id] < HELD_STEPS) ++locks.going[static_cast<size_t>(taken / 2)][static_cast<size_t>(taken % 2)];
  }
}
