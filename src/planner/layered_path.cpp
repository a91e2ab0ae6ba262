#include "planner/layered_path.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "planner/layered_reach.h"
#include "planner/push_moves.h"

namespace {

int64_t estimate(const GridIndex& grid, PairState state, Cell goal) {
  return push_estimate(grid, state.robot, state.package, goal);
}

bool chosen_at(const ReachScratch& scratch, int32_t time, PairState state) {
  const auto first = scratch.chosen.begin() + static_cast<std::ptrdiff_t>(scratch.chosen_begin[slot(time)]);
  const auto last = scratch.chosen.begin() + static_cast<std::ptrdiff_t>(scratch.chosen_end[slot(time)]);
  return std::binary_search(first, last, state);
}

// Appends to `chosen`, sorted, the candidates of the least estimate.
void choose_least(ReachScratch& scratch, const GridIndex& grid, Cell goal, int32_t time) {
  std::vector<PairState>& candidates = scratch.candidates;
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  int64_t least = -1;
  for (const PairState& state : candidates) {
    const int64_t value = estimate(grid, state, goal);
    if (least < 0 || value < least) least = value;
  }
  scratch.chosen_begin[slot(time)] = scratch.chosen.size();
  for (const PairState& state : candidates)
    if (estimate(grid, state, goal) == least) scratch.chosen.push_back(state);
  scratch.chosen_end[slot(time)] = scratch.chosen.size();
}

// Whether one of the state's moves arriving at `time` leads to a state chosen there.
bool leads_to_chosen(const ReachScratch& scratch, const GridIndex& grid, const ConstraintIndex& constraints,
                     int32_t time, PairState state) {
  PushMove moves[5];
  const int count = collect_moves(grid, constraints, time, state.robot, state.package, moves);
  for (int i = 0; i < count; ++i)
    if (chosen_at(scratch, time, {moves[i].robot, moves[i].package})) return true;
  return false;
}

}  // namespace

Path layered_path(const GridIndex& grid, const ConstraintIndex& constraints, const CallCells& call,
                  ReachScratch& scratch, int32_t arrival, Cell goal) {
  scratch.chosen.clear();
  scratch.chosen_begin.assign(slot(arrival) + 1, 0);
  scratch.chosen_end.assign(slot(arrival) + 1, 0);

  // Backwards from the arrival: at each time step, of the reached states with
  // a move onto a state chosen for the next step, those of the least estimate.
  std::vector<PairState>& candidates = scratch.candidates;
  candidates.clear();
  const size_t words = grid.bit_words;
  for (size_t kept = scratch.layer_begin[slot(arrival)]; kept < scratch.layer_begin[slot(arrival) + 1]; ++kept) {
    if (scratch.kept_packages[kept] != call.goal) continue;
    for_each_cell(scratch.kept_rows.data() + kept * words, words, [&](CellCode robot) {
      candidates.push_back({robot, call.goal});
    });
  }
  choose_least(scratch, grid, goal, arrival);

  for (int32_t time = arrival - 1; time >= 0; --time) {
    candidates.clear();
    for (size_t next = scratch.chosen_begin[slot(time + 1)]; next < scratch.chosen_end[slot(time + 1)]; ++next) {
      const PairState state = scratch.chosen[next];
      candidates.push_back(state);  // a wait
      for (const Direction direction : DIRECTIONS) {
        const CellCode from = neighbour(grid, state.robot, direction);
        if (from == NO_CELL) continue;
        candidates.push_back({from, state.package});  // a plain step from there
        candidates.push_back({from, state.robot});    // a push from there
      }
    }
    candidates.push_back({call.start, call.package});  // the start state, which may stand off the map
    size_t kept = 0;
    for (const PairState& state : candidates)
      if (kept_state(scratch, grid, call, time, state) && leads_to_chosen(scratch, grid, constraints, time + 1, state))
        candidates[kept++] = state;
    candidates.resize(kept);
    choose_least(scratch, grid, goal, time);
  }

  // Forwards from the start: the first action onto a chosen state. Every chosen
  // state has a move onto a chosen state of the next step, so one is always found.
  Path path;
  path.reserve(slot(arrival) + 1);
  PairState state{call.start, call.package};
  path.push_back({cell_of_code(grid, state.robot), cell_of_code(grid, state.package)});
  for (int32_t time = 1; time <= arrival; ++time) {
    PushMove moves[5];
    const int count = collect_moves(grid, constraints, time, state.robot, state.package, moves);
    for (int i = 0; i < count; ++i) {
      if (chosen_at(scratch, time, {moves[i].robot, moves[i].package})) {
        state = {moves[i].robot, moves[i].package};
        break;
      }
    }
    path.push_back({cell_of_code(grid, state.robot), cell_of_code(grid, state.package)});
  }
  return path;
}
