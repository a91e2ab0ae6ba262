/*
 * Flattens the grid into four neighbours per cell and lets the planner's pair search fill the
 * table for one goal, giving nothing when the halt cuts it short.
 */
#include "fleet/state_distance.h"

#include "planner/pair_moves.h"

static_assert(STATE_UNREACHABLE == PAIR_MOVES_UNREACHABLE && MOST_STATE_STEPS == PAIR_MOVES_CAP);
static_assert(STATE_TABLE_MOST_CELLS <= PAIR_MOVES_MOST_CELLS);

std::optional<StateDistances> state_distances(const FleetGrid& grid, int32_t goal, const Halt& halt) {
  const int32_t cells = grid.height * grid.width;
  // A goal off the map still gets a full-sized table with every pair unreachable, so look-ups by
  // package * cells + robot stay in range.
  if (goal < 0 || goal >= cells)
    return StateDistances(static_cast<size_t>(cells) * static_cast<size_t>(cells), STATE_UNREACHABLE);
  std::vector<int32_t> neighbours(static_cast<size_t>(cells) * 4);
  for (int32_t cell = 0; cell < cells; ++cell)
    for (int direction = 0; direction < 4; ++direction)
      neighbours[static_cast<size_t>(cell) * 4 + static_cast<size_t>(direction)] = neighbour(grid, cell, direction);
  StateDistances distance;
  std::vector<uint32_t> queue;
  if (!fill_pair_moves(distance, queue, {cells, neighbours.data(), grid.free.data()}, goal,
                       [&halt] { return halt.due(); }))
    return std::nullopt;
  return distance;
}
