// What every cheapest path of a robot has in common, level by level: the
// cells its bodies hold at a time step in every such path, and the moves
// every such path makes between two steps. A conflict that lies on those for
// both robots is cardinal: each way of resolving it costs one of them more.
// Built from the decision diagram of the cheapest paths (forward within the
// cost by the estimate, backward from the states a path may end on); given
// up, with nothing in common, past `most_states` states.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "optimal/low_level.h"

struct MddLevel {
  std::array<int32_t, 2> cells = {OPTIMAL_NO_CELL, OPTIMAL_NO_CELL};  // held at this step by every cheapest path
  // when one state only is on this level and one on the level before: that move (from cell, direction; -1 none)
  std::array<std::array<int32_t, 2>, 2> moves = {{{OPTIMAL_NO_CELL, -1}, {OPTIMAL_NO_CELL, -1}}};
};

struct MddSummary {
  std::vector<MddLevel> levels;  // step 0 to the cost; empty when given up

  bool holds_cell(int32_t time, int32_t cell) const;
  bool makes_move(int32_t time, int32_t from, int32_t direction) const;
};

// None when halted.
std::optional<MddSummary> summarize_cheapest_paths(const OptimalGrid& grid, const OptimalJob& job,
                                                   const ConstraintTable& constraints, int32_t cost,
                                                   uint64_t most_states, const std::function<bool()>& halted);
