// The earliest time at which the package can stand on the goal under a call's
// constraints, found without a path: the (robot cell, package cell) pairs the
// moves can reach are swept one time step at a time as rows of bits, one row
// per package cell with a bit per robot cell, so one word operation moves up
// to 64 robot cells at once. Once no constraint lies ahead the exact pair
// distances give the rest. It needs the goal's pair table, and gives up when
// the sweep would cost more than `options.sweep_cap` row words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "planner/grid_index.h"
#include "planner/planner.h"
#include "planner/push_bound.h"
#include "planner/workspace.h"

enum class ReachEnd { Found, None, GaveUp };

struct Reach {
  ReachEnd end = ReachEnd::None;
  int32_t time = 0;  // Found: the earliest arrival, at most `horizon`
};

// Calls visit(cell) for every cell number whose bit is set in a row of `words` words.
template <class Visit>
void for_each_cell(const uint64_t* row, size_t words, Visit visit) {
  for (size_t word = 0; word < words; ++word)
    for (uint64_t bits = row[word]; bits != 0; bits &= bits - 1)
      visit(static_cast<CellCode>(word * 64 + static_cast<size_t>(__builtin_ctzll(bits))));
}

// `bounds.pairs` is present and the package does not start on the goal. When
// it finds the arrival, the states of every time step up to it are kept in
// the workspace's ReachScratch (beyond the last constraint, only those that can
// still arrive in time).
Reach layered_reach(Workspace& work, const PlannerOptions& options, PlannerStats& stats, const CallCells& call,
                    PushBounds& bounds, int64_t horizon);

// Whether the sweep reached the state at `time` (at most the arrival found).
bool kept_state(const ReachScratch& scratch, const GridIndex& grid, const CallCells& call, int32_t time,
                PairState state);
