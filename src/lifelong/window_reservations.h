// What the robots planned so far in a window hold: the owner of every cell at
// every step 0..window, and the cells of the robots not planned yet, which no
// search may enter at any step, so that each of those can always wait where it
// stands. Reset between windows at the cost of what was held, not of the map.
#pragma once

#include <cstdint>
#include <vector>

#include "lifelong/grid_moves.h"

// One robot's window: element t holds the robot's cell and its package's (NOWHERE when none) at step t.
struct WindowStep {
  int32_t robot = NOWHERE;
  int32_t package = NOWHERE;
  friend bool operator==(const WindowStep&, const WindowStep&) = default;
};
using WindowPath = std::vector<WindowStep>;

struct WindowReservations {
  int32_t window = 0;
  int32_t cells = 0;
  std::vector<int32_t> owner;    // (window + 1) * cells, -1 where free
  std::vector<uint8_t> unplanned;  // per cell: a body of a robot not planned yet
  std::vector<size_t> held;      // indices of `owner` in use
};

WindowReservations empty_window_reservations(int32_t window, int32_t cells);
void clear_window_reservations(WindowReservations& reservations);

inline int32_t holder_at(const WindowReservations& reservations, int32_t time, int32_t cell) {
  return reservations.owner[static_cast<size_t>(time) * static_cast<size_t>(reservations.cells) +
                            static_cast<size_t>(cell)];
}

// Whether a body may stand on `cell` at `time` (1..window).
inline bool may_stand(const WindowReservations& reservations, int32_t time, int32_t cell) {
  return !reservations.unplanned[static_cast<size_t>(cell)] && holder_at(reservations, time, cell) < 0;
}

// Whether a body moving from `from` to `to` between time - 1 and time meets
// a planned robot moving the other way: the one on `to` before that holds
// `from` after it (with the cells free at `time`, only a swap does that).
inline bool swaps(const WindowReservations& reservations, int32_t time, int32_t from, int32_t to) {
  const int32_t other = holder_at(reservations, time - 1, to);
  return other >= 0 && holder_at(reservations, time, from) == other;
}

void reserve_window_path(WindowReservations& reservations, int32_t robot, const WindowPath& path);
