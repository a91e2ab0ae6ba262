#include "planner/layered_reach.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "planner/push_moves.h"

namespace {

bool has_bit(const uint64_t* bits, CellCode cell) { return ((bits[slot(cell) >> 6] >> (cell & 63)) & 1) != 0; }

void put_bit(uint64_t* bits, CellCode cell) { bits[slot(cell) >> 6] |= uint64_t{1} << (cell & 63); }

void clear_bit(uint64_t* bits, CellCode cell) { bits[slot(cell) >> 6] &= ~(uint64_t{1} << (cell & 63)); }

// target |= source with every bit moved `shift` cell numbers up.
void or_moved_up(uint64_t* target, const uint64_t* source, size_t words, size_t shift) {
  const size_t whole = shift / 64;
  const size_t part = shift % 64;
  for (size_t word = words; word-- > whole;) {
    uint64_t value = source[word - whole] << part;
    if (part != 0 && word > whole) value |= source[word - whole - 1] >> (64 - part);
    target[word] |= value;
  }
}

// target |= source with every bit moved `shift` cell numbers down.
void or_moved_down(uint64_t* target, const uint64_t* source, size_t words, size_t shift) {
  const size_t whole = shift / 64;
  const size_t part = shift % 64;
  for (size_t word = 0; word + whole < words; ++word) {
    uint64_t value = source[word + whole] >> part;
    if (part != 0 && word + whole + 1 < words) value |= source[word + whole + 1] << (64 - part);
    target[word] |= value;
  }
}

struct Sweep {
  const GridIndex& grid;
  const ConstraintIndex& constraints;
  ReachScratch& scratch;
  const CallCells& call;
  size_t words;
  bool start_alive = false;  // the start state, not held in the rows, can still be waited in
  bool found = false;        // the step just swept put the package on the goal
  uint64_t swept = 0;        // states kept
};

uint64_t* row_of(std::vector<uint64_t>& rows, const Sweep& sweep, CellCode package) {
  return rows.data() + slot(package) * sweep.words;
}

void list_next(Sweep& sweep, CellCode package) {
  if (sweep.scratch.in_next[slot(package)] != 0) return;
  sweep.scratch.in_next[slot(package)] = 1;
  sweep.scratch.next_active.push_back(package);
}

void reach_state(Sweep& sweep, CellCode robot, CellCode package) {
  list_next(sweep, package);
  put_bit(row_of(sweep.scratch.next_rows, sweep, package), robot);
  if (package == sweep.call.goal) sweep.found = true;
}

// Marks (or, with `on` false, unmarks) the constraints at `time` in the masks;
// `first` is where they start in the timed list, and the return is where they end.
size_t mark_time(Sweep& sweep, size_t first, int32_t time, bool on) {
  ReachScratch& scratch = sweep.scratch;
  size_t end = first;
  for (; end < scratch.timed.size() && scratch.timed[end].time == time; ++end) {
    const IndexedConstraint& constraint = scratch.timed[end];
    if (constraint.cell >= sweep.grid.cells) continue;  // only the start state can meet an off-map cell
    uint64_t* mask = constraint.kind == ConstraintKind::Vertex
                         ? scratch.vertex_mask.data()
                         : scratch.edge_mask[direction_index(constraint.direction)].data();
    if (on) put_bit(mask, constraint.cell);
    else clear_bit(mask, constraint.cell);
  }
  return end;
}

// The moves from the start state, which the rows cannot hold while the robot
// stands off the map, on a blocked cell or on the package.
void sweep_start(Sweep& sweep, int32_t time) {
  PushMove moves[5];
  const int count = collect_moves(sweep.grid, sweep.constraints, time, sweep.call.start, sweep.call.package, moves);
  sweep.start_alive = false;
  for (int i = 0; i < count; ++i) {
    if (moves[i].kind == MoveKind::Wait) sweep.start_alive = true;
    else reach_state(sweep, moves[i].robot, moves[i].package);
  }
}

// The moves from every robot cell of one package cell's row to the next time
// step, under the constraints marked for it.
void sweep_row(Sweep& sweep, CellCode package) {
  ReachScratch& scratch = sweep.scratch;
  const GridIndex& grid = sweep.grid;
  const size_t words = sweep.words;
  const uint64_t* row = row_of(scratch.rows, sweep, package);
  const uint64_t* vertex = scratch.vertex_mask.data();

  // A wait or a plain step leaves the package on its cell, which must be allowed then.
  if (!has_bit(vertex, package)) {
    uint64_t* moved = scratch.moved.data();
    uint64_t* source = moved + words;
    std::copy(row, row + words, moved);
    const size_t width = static_cast<size_t>(grid.width);
    for (const Direction direction : DIRECTIONS) {
      // A step moves the robot's cell number by -width, +width, -1 or +1; a
      // step left or right must not leave the row, which the column masks keep out.
      const uint64_t* edge = scratch.edge_mask[direction_index(direction)].data();
      const uint64_t* column = direction == Direction::Left    ? grid.not_first_column.data()
                               : direction == Direction::Right ? grid.not_last_column.data()
                                                               : nullptr;
      for (size_t word = 0; word < words; ++word)
        source[word] = row[word] & ~edge[word] & (column != nullptr ? column[word] : ~uint64_t{0});
      switch (direction) {
        case Direction::Up: or_moved_down(moved, source, words, width); break;
        case Direction::Down: or_moved_up(moved, source, words, width); break;
        case Direction::Left: or_moved_down(moved, source, words, 1); break;
        case Direction::Right: or_moved_up(moved, source, words, 1); break;
      }
    }
    // Stepping onto the package's cell is a push, swept below.
    clear_bit(moved, package);
    uint64_t* next = row_of(scratch.next_rows, sweep, package);
    uint64_t any = 0;
    for (size_t word = 0; word < words; ++word) {
      const uint64_t allowed = moved[word] & grid.free_bits[word] & ~vertex[word];
      next[word] |= allowed;
      any |= allowed;
    }
    if (any != 0) list_next(sweep, package);
  }

  for (const Direction direction : DIRECTIONS) {
    const CellCode robot = neighbour(grid, package, opposite(direction));
    if (robot == NO_CELL || !has_bit(row, robot)) continue;
    const CellCode pushed = neighbour(grid, package, direction);
    if (pushed == NO_CELL) continue;
    const uint64_t* edge = scratch.edge_mask[direction_index(direction)].data();
    if (has_bit(vertex, package) || has_bit(vertex, pushed) || has_bit(edge, robot) || has_bit(edge, package)) continue;
    reach_state(sweep, package, pushed);
  }
}

// With no constraint ahead, the earliest arrival from the states of `time` is
// their least pair distance. A distance stored at the cap only bounds the true
// one from below, but every exact one is smaller, so only a sweep left with
// capped distances alone cannot tell.
Reach finish(Sweep& sweep, PushBounds& bounds, int32_t time, int64_t horizon) {
  const std::vector<uint8_t>& pairs = *bounds.pairs;
  const size_t cells = slot(sweep.grid.cells);
  int64_t best = -1;
  bool capped = false;
  if (sweep.start_alive) {
    const int32_t steps = start_bound(sweep.grid, bounds, sweep.call).steps;
    if (steps != UNREACHABLE && steps > PAIRS_CAP) capped = true;
    if (steps != UNREACHABLE && steps <= PAIRS_CAP) best = time + static_cast<int64_t>(steps);
  }
  for (const CellCode package : sweep.scratch.active) {
    for_each_cell(row_of(sweep.scratch.rows, sweep, package), sweep.words, [&](CellCode robot) {
      const uint8_t steps = pairs[slot(package) * cells + slot(robot)];
      if (steps == PAIRS_CAP) capped = true;
      if (steps == PAIRS_UNREACHABLE || steps == PAIRS_CAP) return;
      if (best < 0 || time + static_cast<int64_t>(steps) < best) best = time + static_cast<int64_t>(steps);
    });
  }
  if (best >= 0) return best <= horizon ? Reach{ReachEnd::Found, static_cast<int32_t>(best)} : Reach{};
  return capped ? Reach{ReachEnd::GaveUp, 0} : Reach{};
}

// Adds the time step just swept to the kept layers.
void keep_layer(Sweep& sweep) {
  ReachScratch& scratch = sweep.scratch;
  std::sort(scratch.active.begin(), scratch.active.end());
  if (scratch.layer_begin.empty()) scratch.layer_begin.push_back(0);
  for (const CellCode package : scratch.active) {
    const uint64_t* row = row_of(scratch.rows, sweep, package);
    scratch.kept_packages.push_back(package);
    scratch.kept_rows.insert(scratch.kept_rows.end(), row, row + sweep.words);
    for (size_t word = 0; word < sweep.words; ++word)
      sweep.swept += static_cast<uint64_t>(__builtin_popcountll(row[word]));
  }
  scratch.layer_begin.push_back(scratch.kept_packages.size());
  scratch.start_alive_at.push_back(sweep.start_alive ? 1 : 0);
}

// Once the arrival is known, a state of the next time step whose pair distance
// exceeds the steps left cannot lie on an arriving path.
void drop_late(Sweep& sweep, PushBounds& bounds, int64_t steps_left) {
  const std::vector<uint8_t>& pairs = *bounds.pairs;
  const size_t cells = slot(sweep.grid.cells);
  for (const CellCode package : sweep.scratch.next_active) {
    uint64_t* row = row_of(sweep.scratch.next_rows, sweep, package);
    for_each_cell(row, sweep.words, [&](CellCode robot) {
      const uint8_t steps = pairs[slot(package) * cells + slot(robot)];
      if (steps == PAIRS_UNREACHABLE || steps > steps_left) clear_bit(row, robot);
    });
  }
  if (sweep.start_alive) {
    const int32_t steps = start_bound(sweep.grid, bounds, sweep.call).steps;
    if (steps == UNREACHABLE || steps > steps_left) sweep.start_alive = false;
  }
}

void prepare(ReachScratch& scratch, const GridIndex& grid, const ConstraintIndex& constraints) {
  const size_t words = grid.bit_words;
  const size_t cells = slot(grid.cells);
  if (scratch.in_next.size() != cells || scratch.vertex_mask.size() != words) {
    scratch.rows.assign(cells * words, 0);
    scratch.next_rows.assign(cells * words, 0);
    scratch.in_next.assign(cells, 0);
    scratch.vertex_mask.assign(words, 0);
    for (std::vector<uint64_t>& mask : scratch.edge_mask) mask.assign(words, 0);
    scratch.moved.assign(words * 2, 0);
  }
  scratch.active.clear();
  scratch.next_active.clear();
  scratch.layer_begin.clear();
  scratch.kept_packages.clear();
  scratch.kept_rows.clear();
  scratch.start_alive_at.clear();
  scratch.timed = constraints.listed;
  std::sort(scratch.timed.begin(), scratch.timed.end(),
            [](const IndexedConstraint& a, const IndexedConstraint& b) { return a.time < b.time; });
}

}  // namespace

Reach layered_reach(Workspace& work, const PlannerOptions& options, PlannerStats& stats, const CallCells& call,
                    PushBounds& bounds, int64_t horizon) {
  const GridIndex& grid = work.grid;
  // A package that does not stand on a free cell can never be pushed, so it never reaches the goal.
  if (!is_free_code(grid, call.package)) return {};
  ReachScratch& scratch = work.push.reach;
  prepare(scratch, grid, work.constraints);
  Sweep sweep{grid, work.constraints, scratch, call, grid.bit_words};

  if (before_first_move(grid, call, call.start, call.package)) {
    sweep.start_alive = true;
  } else {
    scratch.active.push_back(call.package);
    put_bit(row_of(scratch.rows, sweep, call.package), call.start);
  }

  const int32_t last = work.constraints.last_time;
  size_t next_constraint = 0;
  uint64_t cost = 0;  // row words swept
  int32_t time = 0;
  int64_t arrival = -1;  // known once no constraint lies ahead; the sweep then goes on to it
  Reach result;
  for (;;) {
    keep_layer(sweep);
    if (sweep.found) {
      result = {ReachEnd::Found, time};
      break;
    }
    if (arrival < 0 && time >= last) {
      result = finish(sweep, bounds, time, horizon);
      if (result.end != ReachEnd::Found) break;
      arrival = result.time;
      result = {};
    }
    if (arrival >= 0 && time >= arrival) {
      result.end = ReachEnd::GaveUp;  // the pair distances promised an arrival that the moves do not make
      break;
    }
    if (time >= horizon || (scratch.active.empty() && !sweep.start_alive)) break;
    if (cost > options.sweep_cap) {
      result.end = ReachEnd::GaveUp;
      break;
    }
    const int32_t next_time = time + 1;
    while (next_constraint < scratch.timed.size() && scratch.timed[next_constraint].time < next_time) ++next_constraint;
    const size_t end = mark_time(sweep, next_constraint, next_time, true);
    if (sweep.start_alive) sweep_start(sweep, next_time);
    for (const CellCode package : scratch.active) sweep_row(sweep, package);
    mark_time(sweep, next_constraint, next_time, false);
    next_constraint = end;
    cost += scratch.active.size() * sweep.words;
    if (arrival >= 0) drop_late(sweep, bounds, arrival - next_time);

    for (const CellCode package : scratch.active) {
      uint64_t* row = row_of(scratch.rows, sweep, package);
      std::fill(row, row + sweep.words, 0);
    }
    std::swap(scratch.rows, scratch.next_rows);
    std::swap(scratch.active, scratch.next_active);
    scratch.next_active.clear();
    for (const CellCode package : scratch.active) scratch.in_next[slot(package)] = 0;
    time = next_time;
  }
  for (const CellCode package : scratch.active) {
    uint64_t* row = row_of(scratch.rows, sweep, package);
    std::fill(row, row + sweep.words, 0);
  }
  stats.swept_states += sweep.swept;
  return result;
}

bool kept_state(const ReachScratch& scratch, const GridIndex& grid, const CallCells& call, int32_t time,
                PairState state) {
  if (state.robot == call.start && state.package == call.package &&
      before_first_move(grid, call, call.start, call.package))
    return scratch.start_alive_at[slot(time)] != 0;
  if (!is_free_code(grid, state.robot) || !is_free_code(grid, state.package)) return false;
  const auto first = scratch.kept_packages.begin() + static_cast<std::ptrdiff_t>(scratch.layer_begin[slot(time)]);
  const auto last = scratch.kept_packages.begin() + static_cast<std::ptrdiff_t>(scratch.layer_begin[slot(time) + 1]);
  const auto found = std::lower_bound(first, last, state.package);
  if (found == last || *found != state.package) return false;
  const size_t row = static_cast<size_t>(found - scratch.kept_packages.begin()) * grid.bit_words;
  return has_bit(scratch.kept_rows.data() + row, state.robot);
}
