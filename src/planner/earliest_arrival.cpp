#include "planner/earliest_arrival.h"

#include <algorithm>
#include <cstddef>

#include "planner/push_moves.h"

Arrival earliest_arrival(Workspace& work, const PlannerOptions& options, PlannerStats& stats, const CallCells& call,
                         PushBounds& bounds, int64_t limit, int64_t at_least) {
  const GridIndex& grid = work.grid;
  const uint64_t cap = options.arrival_cap;
  std::vector<std::vector<ArrivalState>>& open = work.push.arrival_open;
  const GeneratedStates generated = open_generated(work.push.generated, work.push.generated_bits, grid.cells, limit,
                                                   search_horizon(grid), options.dense_state_bits);

  const Bound start = start_bound(grid, bounds, call);
  if (start.steps == UNREACHABLE || start.steps > limit) return {};
  // A state's priority is its time plus its bound, raised to its parent's
  // when lower (the bound never exceeds the steps needed but may fall by more
  // than one per move): then, as in A* with a consistent estimate, no state of
  // a path arriving at T is taken later than a priority of T, so the first
  // state on the goal taken arrives earliest. Priorities never fall below the
  // start's, nor below `at_least`, so they index the stacks from there: a goal
  // state taken at the lowest priority arrives at `at_least`, and any other
  // arrives at its priority, as before.
  const int64_t lowest = std::max<int64_t>(start.steps, at_least);
  size_t highest = 0;
  if (open.empty()) open.resize(1);
  open[0].push_back({0, call.start, call.package, start.steps, start.group});
  reach_time(generated, 0);
  insert_generated(generated, 0, call.start, call.package);

  Arrival result;
  uint64_t expansions = 0;
  for (size_t priority = 0; priority <= highest && result.end == ArrivalEnd::None;) {
    std::vector<ArrivalState>& stack = open[priority];
    if (stack.empty()) {
      ++priority;
      continue;
    }
    const ArrivalState state = stack.back();
    stack.pop_back();
    if (state.package == call.goal) {
      result = {ArrivalEnd::Found, state.time};
      break;
    }
    if (cap != 0 && expansions == cap) {
      result.end = ArrivalEnd::Capped;
      break;
    }
    if (stop_now(work.stop, expansions)) break;
    ++expansions;
    ++stats.push_expansions;
    const int32_t time = state.time + 1;
    reach_time(generated, time);
    const bool first_move = before_first_move(grid, call, state.robot, state.package);
    const GroupSides sides = first_move ? GroupSides{} : step_sides(grid, bounds, state.package, state.group);
    PushMove moves[5];
    const int count = collect_moves(grid, work.constraints, time, state.robot, state.package, moves);
    for (int i = 0; i < count; ++i) {
      const PushMove& move = moves[i];
      const Bound bound = moved_bound(grid, bounds, call, {state.bound, state.group}, first_move, sides, move);
      if (bound.steps == UNREACHABLE || time + static_cast<int64_t>(bound.steps) > limit) continue;
      if (!insert_generated(generated, time, move.robot, move.package)) continue;
      const size_t at = std::max(
          priority, static_cast<size_t>(std::max<int64_t>(0, time + static_cast<int64_t>(bound.steps) - lowest)));
      if (open.size() <= at) open.resize(at + 1);
      open[at].push_back({time, move.robot, move.package, bound.steps, bound.group});
      highest = std::max(highest, at);
    }
  }
  for (size_t priority = 0; priority <= highest; ++priority) open[priority].clear();
  return result;
}
