#include "planner/push_search.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "planner/earliest_arrival.h"
#include "planner/layered_path.h"
#include "planner/layered_reach.h"
#include "planner/push_bound.h"
#include "planner/push_distances.h"

namespace {

size_t at(int32_t value) { return static_cast<size_t>(value); }

struct Search {
  const GridIndex& grid;
  const ConstraintIndex& constraints;
  PushScratch& scratch;
  GeneratedStates generated;
  const PushBounds& bounds;
  const CallCells& call;
  Cell goal;
  int64_t limit;         // states that cannot reach the goal by this time are dropped
  int64_t priority = 0;  // priority of the open list's first queue
  size_t first = 0;      // which of the three queues holds that priority
};

// Puts a successor on the open list unless it was generated before. A state
// whose bound says it cannot reach the goal by the limit is dropped instead:
// every state it leads to has a bound at most one lower and a time one higher,
// so none of them could be accepted by the limit either, and leaving them all
// out gives every other state the same parent and the same relative insertion
// order. The limit is the horizon, or the answer's arrival time, by which the
// answer and all its ancestors can arrive, so they all stay.
void add(Search& search, int32_t time, int32_t robot, int32_t package, uint32_t parent, Bound bound, int64_t rise) {
  if (bound.steps == UNREACHABLE || time + static_cast<int64_t>(bound.steps) > search.limit) return;
  if (!insert_generated(search.generated, time, robot, package)) return;
  const uint32_t position = static_cast<uint32_t>(search.scratch.nodes.size());
  search.scratch.nodes.push_back({time, robot, package, parent, bound.steps, bound.group});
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
  const int32_t time = node.time + 1;
  const int64_t estimate_now = search.priority - node.time;
  const bool first_move = before_first_move(grid, search.call, node.robot, node.package);
  PushMove moves[5];
  const int count = collect_moves(grid, search.constraints, time, node.robot, node.package, moves);
  for (int i = 0; i < count; ++i) {
    const PushMove& move = moves[i];
    const Bound bound = moved_bound(grid, search.bounds, search.call, {node.bound, node.group}, first_move, move);
    const int64_t rise =
        move.kind == MoveKind::Wait ? 1 : 1 + push_estimate(grid, move.robot, move.package, search.goal) - estimate_now;
    add(search, time, move.robot, move.package, position, bound, rise);
  }
}

// The search itself, dropping the states that cannot reach the goal by `limit`.
std::optional<Path> run(SolveBuffers& buffers, const CallCells& call, Cell goal, const PushBounds& bounds,
                        int64_t limit) {
  const GridIndex& grid = buffers.grid;
  PushScratch& scratch = buffers.push;
  scratch.nodes.clear();
  for (size_t queue = 0; queue < 3; ++queue) {
    scratch.open[queue].clear();
    scratch.open_head[queue] = 0;
  }
  const int64_t horizon = 6 * static_cast<int64_t>(grid.height) * grid.width;
  const GeneratedStates generated =
      open_generated(scratch.generated, scratch.generated_bits, grid.cells, horizon, buffers.dense_state_bits);

  // A start whose bound already passes the limit leads only to states that are
  // dropped (see add), so the open list would run empty after it.
  const Bound bound = start_bound(grid, bounds, call);
  if (bound.steps == UNREACHABLE || bound.steps > limit) return std::nullopt;

  Search search{grid, buffers.constraints, scratch, generated, bounds, call, goal, limit};
  search.priority = push_estimate(grid, call.start, call.package, goal);
  reach_time(generated, 0);
  insert_generated(generated, 0, call.start, call.package);
  scratch.nodes.push_back({0, call.start, call.package, NO_PARENT, bound.steps, bound.group});
  scratch.open[0].push_back(0);

  uint32_t position = 0;
  while (take(search, position)) {
    const PushNode node = scratch.nodes[position];
    if (node.package == call.goal) return rebuild(grid, scratch.nodes, position);
    ++buffers.push_expansions;
    reach_time(generated, node.time + 1);
    expand(search, node, position);
  }
  return std::nullopt;
}

// How many expansions of a goal's searches pay for building its pair table
// (about cells * cells / 8: building costs some ten times an expansion per pair
// over eight pairs).
uint64_t pair_table_worth(const GridIndex& grid) {
  return std::max<uint64_t>(256, static_cast<uint64_t>(grid.cells) * static_cast<uint64_t>(grid.cells) / 8);
}

// The earliest-arrival search is given up after this many expansions: when
// constraints, not the map, make a path long, it costs as much as the search
// it would shorten.
constexpr uint64_t ARRIVAL_CAP = 4096;

// After three give-ups in a row for a goal the next sixteen calls skip the
// earliest-arrival search; then it is tried again. The goal's push table
// counts this (3 to 18 while skipping).
bool arrival_worth_trying(PushTable& table, PairTables when) {
  if (when == PairTables::Always || table.misses < 3) return true;
  if (++table.misses < 3 + 16) return false;
  table.misses = 2;
  return true;
}

}  // namespace

std::optional<Path> push_search(SolveBuffers& buffers, const CallCells& call, Cell goal) {
  const GridIndex& grid = buffers.grid;
  if (call.package == call.goal) return Path{{call.start_cell, call.package_cell}};
  // The package only ever moves onto free cells, so it can never reach a goal that is not one.
  if (!is_free_code(grid, call.goal)) return std::nullopt;
  const int64_t horizon = 6 * static_cast<int64_t>(grid.height) * grid.width;

  PushTable& pushes = push_distances(buffers.push_tables, grid, call.goal);
  PushBounds bounds;
  bounds.cells = grid.cells;
  bounds.pushes = &pushes;
  GoalTable<uint8_t>* pairs = nullptr;
  if (grid.cells <= PAIR_TABLE_CELLS && buffers.pair_tables_when != PairTables::Never) {
    pairs = known_pair_distances(buffers.pair_tables, call.goal);
    if (pairs == nullptr && (buffers.pair_tables_when == PairTables::Always || pushes.work >= pair_table_worth(grid)))
      pairs = &pair_distances(buffers.pair_tables, buffers.table_scratch, grid, call.goal);
  }

  if (pairs != nullptr) bounds.pairs = &pairs->values;

  // With pair distances the layered sweep finds the earliest arrival, or that
  // there is none, and the search's own path is chosen from its layers; a
  // sweep that would cost too much leaves the call to the search.
  if (pairs != nullptr) {
    const Reach reach = layered_reach(buffers, call, bounds, horizon, buffers.sweep_cap);
    if (reach.end == ReachEnd::None) return std::nullopt;
    if (reach.end == ReachEnd::Found)
      return layered_path(grid, buffers.constraints, call, buffers.push.reach, reach.time, goal);
  }

  // Knowing the answer's arrival time T lets the search drop every state that
  // cannot arrive by T (see add); nothing else changes.
  int64_t limit = horizon;
  if (arrival_worth_trying(pushes, buffers.pair_tables_when)) {
    const Arrival arrival = earliest_arrival(buffers, call, bounds, horizon, ARRIVAL_CAP);
    if (arrival.end == ArrivalEnd::None) return std::nullopt;
    if (arrival.end == ArrivalEnd::Found) limit = arrival.time;
    pushes.misses = arrival.end == ArrivalEnd::Capped ? pushes.misses + 1 : 0;
  }
  const uint64_t before = buffers.push_expansions;
  std::optional<Path> path = run(buffers, call, goal, bounds, limit);
  pushes.work += buffers.push_expansions - before;
  return path;
}
