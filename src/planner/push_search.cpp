#include "planner/push_search.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "planner/push_moves.h"

namespace {

struct Search {
  const GridIndex& grid;
  const ConstraintIndex& constraints;
  PushScratch& scratch;
  GeneratedStates generated;
  PushBounds& bounds;
  const CallCells& call;
  Cell goal;
  int64_t limit;         // states that cannot reach the goal by this time are dropped
  int64_t priority = 0;  // priority of the open list's first queue
  size_t first = 0;      // which of the three queues holds that priority
};

// Puts a successor on the open list unless it was generated before. A state
// whose bound says it cannot reach the goal by the limit is dropped instead:
// no state it leads to can arrive by the limit either, so every state that
// can is still generated first by the same parent, in the same order relative
// to the others that can, and taken in the same order. The limit is the
// horizon, or the answer's arrival time, by which the answer and all its
// ancestors can arrive, so they all stay.
void add(Search& search, int32_t time, CellCode robot, CellCode package, uint32_t parent, Bound bound, int64_t rise) {
  if (bound.steps == UNREACHABLE || time + static_cast<int64_t>(bound.steps) > search.limit) return;
  if (!insert_generated(search.generated, time, robot, package)) return;
  const uint32_t position = static_cast<uint32_t>(search.scratch.nodes.count);
  append_node(search.scratch.nodes, {time, robot, package, parent, bound.steps}, bound.group);
  search.scratch.open[(search.first + static_cast<size_t>(rise)) % 3].push_back(position);
}

// With a consistent estimate a successor's priority is its parent's plus 0, 1
// or 2, so the open list always spans at most three consecutive priorities,
// and inside one priority the queue order is the insertion order: the ring
// yields entries in exactly (priority, sequence) order.
bool take(Search& search, uint32_t& position) {
  for (int empty = 0; empty < 3; ++empty) {
    std::vector<uint32_t>& queue = search.scratch.open[search.first];
    size_t& head = search.scratch.open_head[search.first];
    if (head < queue.size()) {
      position = queue[head++];
      return true;
    }
    queue.clear();
    head = 0;
    search.first = (search.first + 1) % 3;
    ++search.priority;
  }
  return false;
}

Path rebuild(const GridIndex& grid, const PushNodes& nodes, uint32_t position) {
  Path path;
  path.reserve(static_cast<size_t>(node_at(nodes, position).time) + 1);
  for (uint32_t at_node = position; at_node != NO_PARENT; at_node = node_at(nodes, at_node).parent)
    path.push_back(
        {cell_of_code(grid, node_at(nodes, at_node).robot), cell_of_code(grid, node_at(nodes, at_node).package)});
  std::reverse(path.begin(), path.end());
  return path;
}

void expand(Search& search, const PushNode node, uint8_t group, uint32_t position) {
  const GridIndex& grid = search.grid;
  const int32_t time = node.time + 1;
  const int64_t estimate_now = search.priority - node.time;
  const bool first_move = before_first_move(grid, search.call, node.robot, node.package);
  const GroupSides sides = first_move ? GroupSides{} : step_sides(grid, search.bounds, node.package, group);
  PushMove moves[5];
  const int count = collect_moves(grid, search.constraints, time, node.robot, node.package, moves);
  for (int i = 0; i < count; ++i) {
    const PushMove& move = moves[i];
    const Bound bound = moved_bound(grid, search.bounds, search.call, {node.bound, group}, first_move, sides, move);
    const int64_t rise =
        move.kind == MoveKind::Wait ? 1 : 1 + push_estimate(grid, move.robot, move.package, search.goal) - estimate_now;
    add(search, time, move.robot, move.package, position, bound, rise);
  }
}

}  // namespace

std::optional<Path> push_search(Workspace& work, const PlannerOptions& options, PlannerStats& stats,
                                const CallCells& call, Cell goal, PushBounds& bounds, int64_t limit) {
  const GridIndex& grid = work.grid;
  PushScratch& scratch = work.push;
  scratch.nodes.count = 0;
  for (size_t queue = 0; queue < 3; ++queue) {
    scratch.open[queue].clear();
    scratch.open_head[queue] = 0;
  }
  const int64_t horizon = search_horizon(grid);
  const GeneratedStates generated =
      open_generated(scratch.generated, scratch.generated_bits, grid.cells, horizon, horizon, options.dense_state_bits);

  // A start whose bound already passes the limit leads only to states that are
  // dropped (see add), so the open list would run empty after it.
  const Bound bound = start_bound(grid, bounds, call);
  if (bound.steps == UNREACHABLE || bound.steps > limit) return std::nullopt;

  Search search{.grid = grid,
                .constraints = work.constraints,
                .scratch = scratch,
                .generated = generated,
                .bounds = bounds,
                .call = call,
                .goal = goal,
                .limit = limit};
  search.priority = push_estimate(grid, call.start, call.package, goal);
  reach_time(generated, 0);
  insert_generated(generated, 0, call.start, call.package);
  append_node(scratch.nodes, {0, call.start, call.package, NO_PARENT, bound.steps}, bound.group);
  scratch.open[0].push_back(0);

  // Counted locally: the statistics record may alias the search's own words.
  uint64_t expansions = 0;
  uint32_t position = 0;
  std::optional<Path> path;
  while (take(search, position)) {
    const PushNode node = node_at(scratch.nodes, position);
    if (node.package == call.goal) {
      path = rebuild(grid, scratch.nodes, position);
      break;
    }
    if (stop_now(work.stop, expansions)) break;
    ++expansions;
    reach_time(generated, node.time + 1);
    expand(search, node, group_at(scratch.nodes, position), position);
  }
  stats.push_expansions += expansions;
  return path;
}
