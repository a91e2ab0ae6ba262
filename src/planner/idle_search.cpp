#include "planner/idle_search.h"

#include <algorithm>
#include <cstddef>

namespace {

Path waiting_path(Cell cell, int32_t last_time) { return Path(static_cast<size_t>(last_time) + 1, Step{cell, cell}); }

}  // namespace

// The breadth-first search takes the states of one time in the order of their
// first generation, which is the dictionary order of the action sequences that
// reach them; so the state it accepts at `last_time` is reached by the smallest
// valid sequence. A depth-first search trying actions in the same order finds
// that sequence first. Whether a state (time, cell) can be continued to the end
// depends on nothing else, so a state found hopeless once is never tried again.
std::optional<Path> idle_search(Workspace& work, PlannerStats& stats, const CallCells& call, int32_t last_time) {
  if (last_time <= 0) return waiting_path(call.start_cell, 0);
  const GridIndex& grid = work.grid;
  const ConstraintIndex& constraints = work.constraints;
  // After the last indexed constraint no wait is forbidden, and waits come
  // first, so every path found continues with waits only.
  const int32_t depth = std::min(last_time, constraints.last_time);
  if (depth <= 0) return waiting_path(call.start_cell, last_time);

  std::vector<IdleFrame>& stack = work.idle.stack;
  StateSet& dead = work.idle.dead;
  stack.clear();
  // States are (cell number, time); one bound on times for every call keeps one layout.
  clear_states(dead, static_cast<uint64_t>(grid.cells) + 2, uint64_t{1} << 31);
  stack.push_back({0, call.start, IdleAction::Wait});
  uint64_t visits = 0;
  while (!stack.empty()) {
    IdleFrame& top = stack.back();
    if (top.time == depth) {
      Path path;
      path.reserve(static_cast<size_t>(last_time) + 1);
      for (const IdleFrame& frame : stack) {
        const Cell cell = cell_of_code(grid, frame.cell);
        path.push_back({cell, cell});
      }
      path.resize(static_cast<size_t>(last_time) + 1, path.back());
      return path;
    }
    if (top.next == IdleAction::Done) {
      insert_state(dead, static_cast<uint64_t>(top.cell), static_cast<uint32_t>(top.time));
      stack.pop_back();
      continue;
    }
    if (top.next == IdleAction::Wait) {
      if (stop_now(work.stop, visits++)) return std::nullopt;
      ++stats.idle_expansions;
    }
    const IdleAction action = top.next;
    top.next = next_action(action);
    const int32_t time = top.time + 1;
    const CellCode from = top.cell;
    CellCode next = from;
    if (action == IdleAction::Wait) {
      if (vertex_forbidden(constraints, time, next)) continue;
    } else {
      next = neighbour(grid, from, step_of(action));
      if (next == NO_CELL || vertex_forbidden(constraints, time, next) ||
          edge_forbidden(constraints, time, from, step_of(action)))
        continue;
    }
    if (contains_state(dead, static_cast<uint64_t>(next), static_cast<uint32_t>(time))) continue;
    stack.push_back({time, next, IdleAction::Wait});
  }
  return std::nullopt;
}
