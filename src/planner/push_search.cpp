#include "planner/push_search.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "planner/push_bound.h"
#include "planner/push_distances.h"

namespace {

size_t at(int32_t value) { return static_cast<size_t>(value); }

int64_t distance(const GridIndex& grid, int32_t from, Cell to) {
  return std::llabs(static_cast<int64_t>(grid.rows[at(from)]) - to.row) +
         std::llabs(static_cast<int64_t>(grid.columns[at(from)]) - to.column);
}

// Manhattan estimate in 64 bits: the start and package cells may lie anywhere in the 32-bit range.
int64_t estimate(const GridIndex& grid, int32_t robot, int32_t package, Cell goal) {
  return distance(grid, robot, cell_of_code(grid, package)) + distance(grid, package, goal);
}

enum class RunEnd { Found, Exhausted, Capped };

struct RunResult {
  RunEnd end = RunEnd::Exhausted;
  std::optional<Path> path;
};

struct Search {
  const GridIndex& grid;
  const ConstraintIndex& constraints;
  PushScratch& scratch;
  const PushBounds& bounds;
  const CallCells& call;
  Cell goal;
  int64_t limit;   // states that cannot reach the goal by this time are dropped
  uint64_t codes;  // cell numbers, for packing (robot, package) into one key
  int64_t priority = 0;  // priority of the open list's first queue
  size_t first = 0;      // which of the three queues holds that priority
};

// Puts a successor on the open list unless it was generated before. A state
// whose bound says it cannot reach the goal by the limit is dropped instead:
// every state it leads to has a bound at most one lower and a time one higher,
// so none of them could be accepted by the limit either, and leaving them all
// out gives every other state the same parent and the same relative insertion
// order. The limit is the horizon, or a time at least the answer's arrival
// (then the answer and its ancestors all stay), or a smaller time (then no goal
// state stays and the run ends empty, which the caller reads as "later").
void add(Search& search, int32_t time, int32_t robot, int32_t package, uint32_t parent, int32_t bound, int64_t rise) {
  if (bound == UNREACHABLE || time + static_cast<int64_t>(bound) > search.limit) return;
  if (!insert_state(search.scratch.generated, static_cast<uint64_t>(robot) * search.codes + static_cast<uint64_t>(package),
                    static_cast<uint32_t>(time)))
    return;
  const uint32_t position = static_cast<uint32_t>(search.scratch.nodes.size());
  search.scratch.nodes.push_back({time, robot, package, parent, bound});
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

Path rebuild(const GridIndex& grid, const std::vector<PushNode>& nodes, uint32_t position) {
  Path path;
  path.reserve(at(nodes[position].time) + 1);
  for (uint32_t at_node = position; at_node != NO_PARENT; at_node = nodes[at_node].parent)
    path.push_back({cell_of_code(grid, nodes[at_node].robot), cell_of_code(grid, nodes[at_node].package)});
  std::reverse(path.begin(), path.end());
  return path;
}

void expand(Search& search, const PushNode node, uint32_t position) {
  const GridIndex& grid = search.grid;
  const ConstraintIndex& constraints = search.constraints;
  const PushBounds& bounds = search.bounds;
  const int32_t time = node.time + 1;
  const int32_t robot = node.robot;
  const int32_t package = node.package;
  const int64_t estimate_now = search.priority - node.time;
  // Until the robot first moves it may stand off the map, on a blocked cell or
  // on the package, where no table entry describes it; everywhere else a plain
  // step keeps the robot in its side group around the package, so the push
  // distance stays the same.
  const bool first_moves = robot == search.call.start && package == search.call.package &&
                           (!is_free_code(grid, robot) || robot == package);

  if (!vertex_forbidden(constraints, time, robot) && !vertex_forbidden(constraints, time, package))
    add(search, time, robot, package, position, node.bound, 1);

  for (int direction = 0; direction < 4; ++direction) {
    const int32_t next = grid.neighbours[at(robot) * 4 + at(direction)];
    if (next == NO_CELL) continue;
    if (next != package) {
      if (vertex_forbidden(constraints, time, next) || vertex_forbidden(constraints, time, package) ||
          edge_forbidden(constraints, time, robot, direction))
        continue;
      const int32_t bound = bounds.pairs != nullptr ? pair_bound(bounds, next, package)
                            : first_moves           ? state_bound(grid, bounds, search.call.goal, next, package)
                                                    : node.bound;
      const int64_t rise = 1 + estimate(grid, next, package, search.goal) - estimate_now;
      add(search, time, next, package, position, bound, rise);
      continue;
    }
    const int32_t pushed = grid.neighbours[at(package) * 4 + at(direction)];
    if (pushed == NO_CELL) continue;
    if (vertex_forbidden(constraints, time, next) || vertex_forbidden(constraints, time, pushed) ||
        edge_forbidden(constraints, time, robot, direction) || edge_forbidden(constraints, time, package, direction))
      continue;
    const int32_t bound = pushed == search.call.goal ? 0
                          : bounds.pairs != nullptr  ? pair_bound(bounds, next, pushed)
                                                     : side_bound(bounds, pushed, opposite(direction));
    const int64_t rise = 1 + estimate(grid, next, pushed, search.goal) - estimate_now;
    add(search, time, next, pushed, position, bound, rise);
  }
}

// One search that drops the states that cannot reach the goal by `limit`;
// with a nonzero `cap` it gives up after that many expansions.
RunResult run(SolveBuffers& buffers, const CallCells& call, Cell goal, const PushBounds& bounds, int64_t limit,
              uint64_t cap) {
  const GridIndex& grid = buffers.grid;
  PushScratch& scratch = buffers.push;
  scratch.nodes.clear();
  for (size_t queue = 0; queue < 3; ++queue) {
    scratch.open[queue].clear();
    scratch.open_head[queue] = 0;
  }
  clear_states(scratch.generated);

  // A start whose bound already passes the limit leads only to states that are
  // dropped (see add), so the open list would run empty after it.
  const int32_t bound = start_bound(grid, bounds, call);
  if (bound == UNREACHABLE || bound > limit) return {};

  Search search{grid, buffers.constraints, scratch, bounds, call, goal, limit, static_cast<uint64_t>(grid.cells) + 2};
  search.priority = estimate(grid, call.start, call.package, goal);
  insert_state(scratch.generated, static_cast<uint64_t>(call.start) * search.codes + static_cast<uint64_t>(call.package),
               0);
  scratch.nodes.push_back({0, call.start, call.package, NO_PARENT, bound});
  scratch.open[0].push_back(0);

  uint64_t expansions = 0;
  uint32_t position = 0;
  while (take(search, position)) {
    const PushNode node = scratch.nodes[position];
    if (node.package == call.goal) return {RunEnd::Found, rebuild(grid, scratch.nodes, position)};
    if (cap != 0 && expansions == cap) return {RunEnd::Capped, std::nullopt};
    ++expansions;
    ++buffers.push_expansions;
    expand(search, node, position);
  }
  return {};
}

// Remembers the arrival and hands the path on.
std::optional<Path> found(SolveBuffers& buffers, const CallCells& call, Cell goal, Path&& path) {
  remember_arrival(buffers.arrivals, call.start_cell, call.package_cell, goal, static_cast<int32_t>(path.size()) - 1);
  return std::move(path);
}

}  // namespace

std::optional<Path> push_search(SolveBuffers& buffers, const CallCells& call, Cell goal) {
  const GridIndex& grid = buffers.grid;
  if (call.package == call.goal) return Path{{call.start_cell, call.package_cell}};
  // The package only ever moves onto free cells, so it can never reach a goal that is not one.
  if (!is_free_code(grid, call.goal)) return std::nullopt;
  const int64_t horizon = 6 * static_cast<int64_t>(grid.height) * grid.width;

  PushBounds bounds;
  bounds.cells = grid.cells;
  bounds.pushes = &push_distances(buffers.push_tables, buffers.table_queue, grid, call.goal);
  const bool small_map = grid.cells <= PAIR_TABLE_CELLS && buffers.pair_tables_when != PairTables::Never;
  if (small_map) bounds.pairs = known_pair_distances(buffers.pair_tables, call.goal);
  if (small_map && bounds.pairs == nullptr && buffers.pair_tables_when == PairTables::Always)
    bounds.pairs = &pair_distances(buffers.pair_tables, buffers.table_queue, grid, call.goal);
  if (bounds.pairs == nullptr) {
    // Cheap calls never pay for the pair table; one that grows past about a
    // sixteenth of the table's size builds it and starts again with it.
    const uint64_t cap = small_map ? std::max<uint64_t>(256, static_cast<uint64_t>(grid.cells) * grid.cells / 16) : 0;
    RunResult result = run(buffers, call, goal, bounds, horizon, cap);
    if (result.end == RunEnd::Found) return found(buffers, call, goal, std::move(*result.path));
    if (result.end == RunEnd::Exhausted) return std::nullopt;
    bounds.pairs = &pair_distances(buffers.pair_tables, buffers.table_queue, grid, call.goal);
  }

  // Rounds with growing limits, each exact when its limit is at least the
  // answer's arrival and empty otherwise; the last limit is the horizon.
  const int32_t lowest = start_bound(grid, bounds, call);
  if (lowest == UNREACHABLE || lowest > horizon) return std::nullopt;
  int64_t limit = lowest;
  if (const auto last = recall_arrival(buffers.arrivals, call.start_cell, call.package_cell, goal))
    limit = std::max<int64_t>(limit, *last);
  limit = std::min(limit, horizon);
  for (int64_t step = 1;; step *= 2) {
    RunResult result = run(buffers, call, goal, bounds, limit, 0);
    if (result.end == RunEnd::Found) return found(buffers, call, goal, std::move(*result.path));
    if (limit >= horizon) return std::nullopt;
    limit = std::min(horizon, limit + step);
  }
}
