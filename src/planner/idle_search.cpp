#include "planner/idle_search.h"

#include <algorithm>
#include <cstddef>

namespace {

size_t at(int32_t value) { return static_cast<size_t>(value); }

Path waiting_path(Cell cell, int32_t last_time) { return Path(at(last_time) + 1, Step{cell, cell}); }

}  // namespace

// The breadth-first search takes the states of one time in the order of their
// first generation, which is the dictionary order of the action sequences that
// reach them; so the state it accepts at `last_time` is reached by the smallest
// valid sequence. A depth-first search trying actions in the same order finds
// that sequence first. Whether a state (time, cell) can be continued to the end
// depends on nothing else, so a state found hopeless once is never tried again.
std::optional<Path> idle_search(SolveBuffers& buffers, const CallCells& call, int32_t last_time) {
  if (last_time <= 0) return waiting_path(call.start_cell, 0);
  const GridIndex& grid = buffers.grid;
  const ConstraintIndex& constraints = buffers.constraints;
  // After the last indexed constraint no wait is forbidden, and waits come
  // first, so every path found continues with waits only.
  const int32_t depth = std::min(last_time, constraints.last_time);
  if (depth <= 0) return waiting_path(call.start_cell, last_time);

  std::vector<IdleFrame>& stack = buffers.idle.stack;
  StateSet& dead = buffers.idle.dead;
  stack.clear();
  clear_states(dead);
  stack.push_back({0, call.start, 0});
  while (!stack.empty()) {
    IdleFrame& top = stack.back();
    if (top.time == depth) {
      Path path;
      path.reserve(at(last_time) + 1);
      for (const IdleFrame& frame : stack) {
        const Cell cell = cell_of_code(grid, frame.cell);
        path.push_back({cell, cell});
      }
      path.resize(at(last_time) + 1, path.back());
      return path;
    }
    if (top.next_action == 5) {
      insert_state(dead, static_cast<uint64_t>(top.cell), static_cast<uint32_t>(top.time));
      stack.pop_back();
      continue;
    }
    if (top.next_action == 0) ++buffers.idle_expansions;
    const int action = top.next_action++;
    const int32_t time = top.time + 1;
    const int32_t from = top.cell;
    int32_t next = from;
    if (action == 0) {
      if (vertex_forbidden(constraints, time, next)) continue;
    } else {
      next = grid.neighbours[at(from) * 4 + at(action - 1)];
      if (next == NO_CELL || vertex_forbidden(constraints, time, next) ||
          edge_forbidden(constraints, time, from, action - 1))
        continue;
    }
    if (contains_state(dead, static_cast<uint64_t>(next), static_cast<uint32_t>(time))) continue;
    stack.push_back({time, next, 0});
  }
  return std::nullopt;
}
