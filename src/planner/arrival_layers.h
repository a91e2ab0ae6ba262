// Arrival layers: every state (time, robot cell, package cell) of the paths
// that, under one constraint set, first bring the package onto the goal at
// exactly one time step L, a layer per time step, each state with its moves
// onto the next layer in action order. The paths under a larger set that
// first arrive at L are exactly the paths through the layers that break none
// of the added constraints, so one pass that checks only those constraints,
// and only at their times, tells whether such a path is left, and chooses the
// push search's own path among them as the layered sweep's choice does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/cell.h"
#include "planner/call_stop.h"
#include "planner/constraint_index.h"
#include "planner/grid_index.h"
#include "planner/planner.h"
#include "planner/push_bound.h"
#include "planner/types.h"

struct LayerState {
  CellCode robot = 0;
  CellCode package = 0;
};

struct ArrivalLayers {
  // What the layers were built for: the workspace's map, by its token, the
  // task's cells and the set, sorted by constraint_before.
  std::shared_ptr<const int> map_token;
  Cell start;
  Cell package;
  Cell goal;
  int32_t arrival = 0;
  std::vector<Constraint> constraints;
  // Layer t holds states[layer_begin[t]] up to states[layer_begin[t + 1]];
  // there are arrival + 2 entries, or none when no path arrives at L. State i
  // has the moves moves[move_begin[i]] up to moves[move_begin[i + 1]], each
  // the next layer's state number shifted left by 3 with the action number
  // (wait 0, then the directions 1 to 4) in the low bits.
  std::vector<uint32_t> layer_begin;
  std::vector<LayerState> states;
  std::vector<uint32_t> move_begin;
  std::vector<uint32_t> moves;
};

// The order the layers keep their set in.
bool constraint_before(const Constraint& a, const Constraint& b);

// The layers' scratch, reused by every build and pass of a workspace: the
// table that numbers the next layer's states while it is built, and the
// marks of a pass.
struct LayerScratch {
  std::vector<uint64_t> keys;  // open addressing, key + 1 (0 marks a free slot)
  std::vector<uint32_t> numbers;
  std::vector<size_t> used;  // slots to clear
  std::vector<int32_t> bounds;
  std::vector<uint8_t> groups;
  std::vector<uint8_t> marks;
  std::vector<uint32_t> renumbered;
  std::vector<uint32_t> picked;
};

// Builds the layers at `layers.arrival` (its identification filled in)
// under the constraints loaded in `constraints`, with `bounds` dropping the
// states that cannot arrive by then. False, with the layers empty, when the
// forward pass holds more than `most_states` states or `stop` ends it.
bool build_layers(ArrivalLayers& layers, const GridIndex& grid, const ConstraintIndex& constraints,
                  const CallCells& call, PushBounds& bounds, LayerScratch& scratch, uint64_t most_states,
                  CallStop& stop, PlannerStats& stats);

// `added` holds the constraints of the call that the layers' set lacks. With
// `path` not null and a path left, it receives the path the push search
// returns for a call whose earliest arrival is the layers' time.
bool arrives_within_layers(const ArrivalLayers& layers, const GridIndex& grid, const ConstraintIndex& added,
                           LayerScratch& scratch, Path* path, PlannerStats& stats);

size_t arrival_layers_bytes(const ArrivalLayers& layers);
