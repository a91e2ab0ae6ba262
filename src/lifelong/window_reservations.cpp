/*
 * Keeps the owners of cells over time in one flat array, and remembers each index written so that
 * clearing touches only those.
 */
#include "lifelong/window_reservations.h"

WindowReservations empty_window_reservations(int32_t window, int32_t cells) {
  WindowReservations reservations;
  reservations.window = window;
  reservations.cells = cells;
  reservations.owner.assign(static_cast<size_t>(window + 1) * static_cast<size_t>(cells), -1);
  reservations.unplanned.assign(static_cast<size_t>(cells), 0);
  return reservations;
}

void clear_window_reservations(WindowReservations& reservations) {
  for (const size_t index : reservations.held) reservations.owner[index] = -1;
  reservations.held.clear();
}

void reserve_window_path(WindowReservations& reservations, int32_t robot, const WindowPath& path) {
  for (size_t t = 0; t < path.size(); ++t)
    for (const int32_t cell : {path[t].robot, path[t].package}) {
      if (cell == NOWHERE) continue;
      // Must match the layout holder_at reads: with 100 cells, cell 7 at step 2 is index 207.
      const size_t index = t * static_cast<size_t>(reservations.cells) + static_cast<size_t>(cell);
      reservations.owner[index] = robot;
      reservations.held.push_back(index);
    }
}
