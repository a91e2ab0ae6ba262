#include "planner/arrival_layers.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

#include "planner/push_moves.h"

bool constraint_before(const Constraint& a, const Constraint& b) {
  return std::tuple(a.kind, a.time, a.cell.row, a.cell.column, a.to.row, a.to.column) <
         std::tuple(b.kind, b.time, b.cell.row, b.cell.column, b.to.row, b.to.column);
}

namespace {

constexpr uint32_t ACTION_BITS = 3;
constexpr uint32_t ACTION_MASK = (uint32_t{1} << ACTION_BITS) - 1;
constexpr uint32_t ALL_ACTIONS = 0x1F;
constexpr uint8_t REACHED = 1;
constexpr uint8_t CHOSEN = 2;
constexpr uint8_t PICKED = 4;  // looked at as a state one move before a chosen one

uint32_t action_of(const PushMove& move) {
  return move.kind == MoveKind::Wait ? 0 : 1 + static_cast<uint32_t>(direction_index(move.direction));
}

// The next layer's numbering: open addressing over (package, robot) keys,
// emptied through the slots it used.
struct Numbering {
  LayerScratch& scratch;
  uint64_t mask = 0;
  int shift = 0;
};

Numbering open_numbering(LayerScratch& scratch, size_t entries) {
  size_t capacity = 64;
  int bits = 6;
  while (capacity < entries * 2) {
    capacity *= 2;
    ++bits;
  }
  if (scratch.keys.size() < capacity) {
    scratch.keys.assign(capacity, 0);
    scratch.numbers.resize(capacity);
  }
  return {scratch, capacity - 1, 64 - bits};
}

void close_numbering(Numbering& numbering) {
  for (const size_t used : numbering.scratch.used) numbering.scratch.keys[used] = 0;
  numbering.scratch.used.clear();
}

uint64_t key_of(LayerState state) {
  return static_cast<uint64_t>(static_cast<uint32_t>(state.package)) << 32 | static_cast<uint32_t>(state.robot);
}

// The state's number, and whether it is new; a new state gets `fresh`.
std::pair<uint32_t, bool> number_of(Numbering& numbering, CellCode robot, CellCode package, uint32_t fresh) {
  const uint64_t key = key_of({robot, package}) + 1;
  size_t at = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> numbering.shift);
  std::vector<uint64_t>& keys = numbering.scratch.keys;
  while (true) {
    if (keys[at] == key) return {numbering.scratch.numbers[at], false};
    if (keys[at] == 0) {
      keys[at] = key;
      numbering.scratch.numbers[at] = fresh;
      numbering.scratch.used.push_back(at);
      return {fresh, true};
    }
    at = (at + 1) & numbering.mask;
  }
}

// Empty layers are kept too, so they give their storage back.
void clear_layers(ArrivalLayers& layers) {
  layers.layer_begin = {};
  layers.states = {};
  layers.move_begin = {};
  layers.moves = {};
}

// Keeps the states from which a move leads on to the last layer, each layer
// sorted by (package, robot) so that a state is found by a binary search.
void keep_arriving(ArrivalLayers& layers, LayerScratch& scratch) {
  const size_t count = layers.states.size();
  std::vector<uint8_t>& keep = scratch.marks;
  keep.assign(count, 0);
  const int32_t arrival = layers.arrival;
  for (uint32_t i = layers.layer_begin[slot(arrival)]; i < count; ++i) keep[i] = 1;
  for (int32_t time = arrival - 1; time >= 0; --time)
    for (uint32_t i = layers.layer_begin[slot(time)]; i < layers.layer_begin[slot(time) + 1]; ++i)
      for (uint32_t m = layers.move_begin[i]; m < layers.move_begin[i + 1]; ++m)
        if (keep[layers.moves[m] >> ACTION_BITS] != 0) {
          keep[i] = 1;
          break;
        }
  if (keep[0] == 0) {
    clear_layers(layers);
    return;
  }
  // The kept states in their new order, and the new number of each.
  std::vector<uint32_t>& order = scratch.picked;
  order.clear();
  ArrivalLayers compact;
  compact.layer_begin.reserve(layers.layer_begin.size());
  for (int32_t time = 0; time <= arrival; ++time) {
    compact.layer_begin.push_back(static_cast<uint32_t>(order.size()));
    const size_t first = order.size();
    for (uint32_t i = layers.layer_begin[slot(time)]; i < layers.layer_begin[slot(time) + 1]; ++i)
      if (keep[i] != 0) order.push_back(i);
    std::sort(order.begin() + static_cast<std::ptrdiff_t>(first), order.end(),
              [&](uint32_t a, uint32_t b) { return key_of(layers.states[a]) < key_of(layers.states[b]); });
  }
  const auto kept = static_cast<uint32_t>(order.size());
  compact.layer_begin.push_back(kept);
  std::vector<uint32_t>& number = scratch.renumbered;
  number.assign(count, 0);
  for (uint32_t n = 0; n < kept; ++n) number[order[n]] = n;

  compact.states.reserve(kept);
  compact.move_begin.reserve(kept + 1);
  size_t moves = 0;
  for (const uint32_t i : order)
    for (uint32_t m = layers.move_begin[i]; m < layers.move_begin[i + 1]; ++m)
      moves += keep[layers.moves[m] >> ACTION_BITS];
  compact.moves.reserve(moves);
  for (const uint32_t i : order) {
    compact.states.push_back(layers.states[i]);
    compact.move_begin.push_back(static_cast<uint32_t>(compact.moves.size()));
    for (uint32_t m = layers.move_begin[i]; m < layers.move_begin[i + 1]; ++m) {
      const uint32_t target = layers.moves[m] >> ACTION_BITS;
      if (keep[target] != 0) compact.moves.push_back(number[target] << ACTION_BITS | (layers.moves[m] & ACTION_MASK));
    }
  }
  compact.move_begin.push_back(static_cast<uint32_t>(compact.moves.size()));
  layers.layer_begin = std::move(compact.layer_begin);
  layers.states = std::move(compact.states);
  layers.move_begin = std::move(compact.move_begin);
  layers.moves = std::move(compact.moves);
}

}  // namespace

bool build_layers(ArrivalLayers& layers, const GridIndex& grid, const ConstraintIndex& constraints,
                  const CallCells& call, PushBounds& bounds, LayerScratch& scratch, uint64_t most_states,
                  CallStop& stop, PlannerStats& stats) {
  clear_layers(layers);
  const int32_t arrival = layers.arrival;
  const Bound start = start_bound(grid, bounds, call);
  if (start.steps == UNREACHABLE || start.steps > arrival) return true;
  std::vector<LayerState>& states = layers.states;
  std::vector<int32_t>& steps = scratch.bounds;
  std::vector<uint8_t>& groups = scratch.groups;
  steps.clear();
  groups.clear();
  states.push_back({call.start, call.package});
  steps.push_back(start.steps);
  groups.push_back(start.group);
  layers.layer_begin = {0, 1};
  // A move names its state in the bits above the action's.
  most_states = std::min<uint64_t>(most_states, uint64_t{1} << (32 - ACTION_BITS));
  uint64_t expansions = 0;
  for (int32_t time = 0; time < arrival; ++time) {
    const uint32_t begin = layers.layer_begin[slot(time)];
    const uint32_t end = layers.layer_begin[slot(time) + 1];
    if (begin == end) {
      clear_layers(layers);
      return true;
    }
    const int32_t next = time + 1;
    Numbering numbering = open_numbering(scratch, static_cast<size_t>(end - begin) * 5);
    for (uint32_t i = begin; i < end; ++i) {
      layers.move_begin.push_back(static_cast<uint32_t>(layers.moves.size()));
      if (stop_now(stop, expansions)) {
        close_numbering(numbering);
        stats.push_expansions += expansions;
        clear_layers(layers);
        return false;
      }
      ++expansions;
      const LayerState state = states[i];
      const bool first_move = before_first_move(grid, call, state.robot, state.package);
      const GroupSides sides = first_move ? GroupSides{} : step_sides(grid, bounds, state.package, groups[i]);
      PushMove found[5];
      const int count = collect_moves(grid, constraints, next, state.robot, state.package, found);
      for (int k = 0; k < count; ++k) {
        const PushMove& move = found[k];
        // Only the last layer holds the goal, which ends every path that reaches it.
        if ((move.package == call.goal) != (next == arrival)) continue;
        const Bound bound = moved_bound(grid, bounds, call, {steps[i], groups[i]}, first_move, sides, move);
        if (bound.steps == UNREACHABLE || next + static_cast<int64_t>(bound.steps) > arrival) continue;
        const auto [number, fresh] =
            number_of(numbering, move.robot, move.package, static_cast<uint32_t>(states.size()));
        if (fresh) {
          if (states.size() == most_states) {
            close_numbering(numbering);
            stats.push_expansions += expansions;
            clear_layers(layers);
            return false;
          }
          states.push_back({move.robot, move.package});
          steps.push_back(bound.steps);
          groups.push_back(bound.group);
        }
        layers.moves.push_back(number << ACTION_BITS | action_of(move));
      }
    }
    close_numbering(numbering);
    layers.layer_begin.push_back(static_cast<uint32_t>(states.size()));
  }
  stats.push_expansions += expansions;
  while (layers.move_begin.size() <= states.size())
    layers.move_begin.push_back(static_cast<uint32_t>(layers.moves.size()));
  if (layers.layer_begin[slot(arrival)] == states.size()) {
    clear_layers(layers);
    return true;
  }
  keep_arriving(layers, scratch);
  stats.layer_states += layers.states.size();
  return true;
}

namespace {

struct Pass {
  const ArrivalLayers& layers;
  const GridIndex& grid;
  const ConstraintIndex& added;
  std::vector<uint8_t>& marks;
};

// The actions of state i onto the layer of `time` that the added constraints allow, as bits.
uint32_t allowed_actions(const Pass& pass, uint32_t i, int32_t time) {
  if (!constrained_at(pass.added, time)) return ALL_ACTIONS;
  const LayerState state = pass.layers.states[i];
  PushMove found[5];
  const int count = collect_moves(pass.grid, pass.added, time, state.robot, state.package, found);
  uint32_t allowed = 0;
  for (int k = 0; k < count; ++k) allowed |= uint32_t{1} << action_of(found[k]);
  return allowed;
}

// The first allowed move of state i onto a state of the next layer with all of `want`, or nothing.
std::optional<uint32_t> first_move_onto(const Pass& pass, uint32_t i, int32_t next, uint8_t want) {
  const uint32_t allowed = allowed_actions(pass, i, next);
  for (uint32_t m = pass.layers.move_begin[i]; m < pass.layers.move_begin[i + 1]; ++m) {
    const uint32_t move = pass.layers.moves[m];
    if ((allowed >> (move & ACTION_MASK) & 1) != 0 && (pass.marks[move >> ACTION_BITS] & want) == want)
      return move >> ACTION_BITS;
  }
  return std::nullopt;
}

int64_t estimate_of(const Pass& pass, uint32_t i, Cell goal) {
  const LayerState state = pass.layers.states[i];
  return push_estimate(pass.grid, state.robot, state.package, goal);
}

// The number of the state (robot, package) in the layer of `time`, if it is there.
std::optional<uint32_t> find_state(const ArrivalLayers& layers, int32_t time, CellCode robot, CellCode package) {
  const auto first = layers.states.begin() + layers.layer_begin[slot(time)];
  const auto last = layers.states.begin() + layers.layer_begin[slot(time) + 1];
  const uint64_t key = key_of({robot, package});
  const auto found =
      std::lower_bound(first, last, key, [](LayerState state, uint64_t wanted) { return key_of(state) < wanted; });
  if (found == last || key_of(*found) != key) return std::nullopt;
  return static_cast<uint32_t>(found - layers.states.begin());
}

// The path through the reached states whose estimates, read from the arrival
// back to the start, come first in dictionary order, and among those the one
// whose actions read from the start come first: the one the push search's
// open list, which takes equal priorities in generation order, yields. Going
// back, only the states one move before a chosen one are looked at: a wait,
// a step from a neighbouring cell, a push from the cell behind the robot, or
// the start, the only state whose robot may stand where no move enters.
Path choose_path(const Pass& pass, LayerScratch& scratch, Cell goal) {
  const ArrivalLayers& layers = pass.layers;
  const int32_t arrival = layers.arrival;
  std::vector<uint32_t>& picked = scratch.picked;
  std::vector<uint32_t>& chosen = scratch.renumbered;
  chosen.clear();
  int64_t least = std::numeric_limits<int64_t>::max();
  for (uint32_t i = layers.layer_begin[slot(arrival)]; i < layers.layer_begin[slot(arrival) + 1]; ++i) {
    if ((pass.marks[i] & REACHED) == 0) continue;
    chosen.push_back(i);
    least = std::min(least, estimate_of(pass, i, goal));
  }
  const LayerState start = layers.states[0];
  for (int32_t time = arrival;; --time) {
    picked.clear();
    for (const uint32_t i : chosen)
      if (estimate_of(pass, i, goal) == least) {
        pass.marks[i] |= CHOSEN;
        picked.push_back(i);
      }
    if (time == 0) break;
    chosen.clear();
    least = std::numeric_limits<int64_t>::max();
    auto consider = [&](CellCode robot, CellCode package) {
      const std::optional<uint32_t> found = find_state(layers, time - 1, robot, package);
      if (!found || (pass.marks[*found] & (REACHED | PICKED)) != REACHED) return;
      pass.marks[*found] |= PICKED;
      if (!first_move_onto(pass, *found, time, REACHED | CHOSEN)) return;
      chosen.push_back(*found);
      least = std::min(least, estimate_of(pass, *found, goal));
    };
    for (const uint32_t i : picked) {
      const LayerState state = layers.states[i];
      consider(state.robot, state.package);
      for (const Direction direction : DIRECTIONS) {
        const CellCode from = neighbour(pass.grid, state.robot, direction);
        if (from == NO_CELL) continue;
        // A push from there moved the robot onto the package's cell and the package one cell on, away from it.
        if (neighbour(pass.grid, state.robot, opposite(direction)) == state.package) consider(from, state.robot);
        if (from != state.package) consider(from, state.package);
      }
    }
    consider(start.robot, start.package);
  }
  Path path;
  path.reserve(slot(arrival) + 1);
  uint32_t at = 0;
  for (int32_t time = 0;; ++time) {
    const LayerState state = layers.states[at];
    path.push_back({cell_of_code(pass.grid, state.robot), cell_of_code(pass.grid, state.package)});
    if (time == arrival) break;
    at = *first_move_onto(pass, at, time + 1, REACHED | CHOSEN);
  }
  return path;
}

}  // namespace

bool arrives_within_layers(const ArrivalLayers& layers, const GridIndex& grid, const ConstraintIndex& added,
                           LayerScratch& scratch, Path* path, PlannerStats& stats) {
  ++stats.layer_passes;
  if (layers.states.empty()) return false;
  const int32_t arrival = layers.arrival;
  int32_t first = 0;
  int32_t last = 0;
  for (int32_t time = 1; time <= std::min(arrival, added.last_time); ++time) {
    if (!constrained_at(added, time)) continue;
    if (first == 0) first = time;
    last = time;
  }
  std::vector<uint8_t>& marks = scratch.marks;
  const Pass pass{layers, grid, added, marks};
  if (first == 0) {
    marks.assign(layers.states.size(), REACHED);
  } else {
    // Every state before the first added constraint is reached as before.
    marks.assign(layers.states.size(), 0);
    std::fill(marks.begin(), marks.begin() + layers.layer_begin[slot(first)], REACHED);
    for (int32_t time = first - 1; time < arrival; ++time) {
      bool any = false;
      for (uint32_t i = layers.layer_begin[slot(time)]; i < layers.layer_begin[slot(time) + 1]; ++i) {
        if ((marks[i] & REACHED) == 0) continue;
        const uint32_t allowed = allowed_actions(pass, i, time + 1);
        for (uint32_t m = layers.move_begin[i]; m < layers.move_begin[i + 1]; ++m) {
          const uint32_t move = layers.moves[m];
          if ((allowed >> (move & ACTION_MASK) & 1) == 0) continue;
          marks[move >> ACTION_BITS] |= REACHED;
          any = true;
        }
      }
      if (!any) return false;
      // Past the last added constraint every reached state still leads on to the goal.
      if (path == nullptr && time + 1 >= last) return true;
    }
  }
  if (path != nullptr) *path = choose_path(pass, scratch, layers.goal);
  return true;
}

size_t arrival_layers_bytes(const ArrivalLayers& layers) {
  return sizeof(ArrivalLayers) + layers.constraints.capacity() * sizeof(Constraint) +
         layers.layer_begin.capacity() * sizeof(uint32_t) + layers.states.capacity() * sizeof(LayerState) +
         layers.move_begin.capacity() * sizeof(uint32_t) + layers.moves.capacity() * sizeof(uint32_t);
}
