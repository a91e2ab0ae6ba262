// The containers of the searches, kept in the Workspace and emptied, not freed,
// by every call. A push search stores each generated state once, in
// generation order, so a node's position is its insertion sequence number and
// its parent is a position; its open list is a ring of three first-in
// first-out queues of positions, one per priority. The earliest-arrival search
// keeps one stack of states per priority. The layered sweep keeps rows of bits
// for two time steps and a copy of every step swept. The idle search keeps a
// depth-first stack and the states known to lead nowhere.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "planner/constraint_index.h"
#include "planner/generated_states.h"
#include "planner/state_set.h"

inline constexpr uint32_t NO_PARENT = ~uint32_t{0};

// A node's side group is kept apart, so that a node takes 21 bytes rather
// than 24 with padding.
struct PushNode {
  int32_t time = 0;
  CellCode robot = 0;
  CellCode package = 0;
  uint32_t parent = NO_PARENT;
  int32_t bound = 0;  // lower bound on the steps still needed
};

// The push search's nodes in blocks of a fixed size: growing never copies a
// node nor leaves more than one block unused, so the largest searches need no
// room for a second copy of their nodes. Blocks are kept for the next search.
struct PushNodes {
  std::vector<std::unique_ptr<PushNode[]>> blocks;
  std::vector<std::unique_ptr<uint8_t[]>> group_blocks;  // per node: the robot's side group around the package
  size_t count = 0;
};

inline constexpr size_t NODE_BLOCK_BITS = 16;
inline constexpr uint32_t NODE_BLOCK_MASK = (uint32_t{1} << NODE_BLOCK_BITS) - 1;

inline void append_node(PushNodes& nodes, const PushNode& node, uint8_t group) {
  const size_t block = nodes.count >> NODE_BLOCK_BITS;
  if (block == nodes.blocks.size()) {
    nodes.blocks.push_back(std::make_unique_for_overwrite<PushNode[]>(size_t{1} << NODE_BLOCK_BITS));
    nodes.group_blocks.push_back(std::make_unique_for_overwrite<uint8_t[]>(size_t{1} << NODE_BLOCK_BITS));
  }
  nodes.blocks[block][nodes.count & NODE_BLOCK_MASK] = node;
  nodes.group_blocks[block][nodes.count & NODE_BLOCK_MASK] = group;
  ++nodes.count;
}

inline const PushNode& node_at(const PushNodes& nodes, uint32_t position) {
  return nodes.blocks[position >> NODE_BLOCK_BITS][position & NODE_BLOCK_MASK];
}

inline uint8_t group_at(const PushNodes& nodes, uint32_t position) {
  return nodes.group_blocks[position >> NODE_BLOCK_BITS][position & NODE_BLOCK_MASK];
}

struct ArrivalState {
  int32_t time = 0;
  CellCode robot = 0;
  CellCode package = 0;
  int32_t bound = 0;
  uint8_t group = 0;
};

// A push state without its time.
struct PairState {
  CellCode robot = 0;
  CellCode package = 0;
  friend auto operator<=>(const PairState&, const PairState&) = default;
};

// The layered reachability sweep: for every package cell one row of bits, one
// per robot cell, for the time step swept and the next; the package cells
// whose rows are not empty; masks of the constraints of one time step.
struct ReachScratch {
  std::vector<uint64_t> rows;
  std::vector<uint64_t> next_rows;
  std::vector<CellCode> active;
  std::vector<CellCode> next_active;
  std::vector<uint8_t> in_next;  // per package cell: listed in next_active
  std::vector<uint64_t> vertex_mask;
  std::array<std::vector<uint64_t>, 4> edge_mask;  // by direction, the cells the forbidden moves leave
  std::vector<uint64_t> moved;                     // the robot cells one row can reach, then the cells one step leaves
  std::vector<IndexedConstraint> timed;            // the call's constraints by time
  // Every time step swept, kept for choosing the path: its package cells in
  // ascending order, from layer_begin[time], each with its row of words, and
  // whether the start state was still held.
  std::vector<size_t> layer_begin;
  std::vector<CellCode> kept_packages;
  std::vector<uint64_t> kept_rows;
  std::vector<uint8_t> start_alive_at;
  // The choice of the path: the states kept per time step, from chosen_begin[time].
  std::vector<PairState> chosen;
  std::vector<size_t> chosen_begin;
  std::vector<size_t> chosen_end;
  std::vector<PairState> candidates;
};

struct PushScratch {
  PushNodes nodes;
  std::array<std::vector<uint32_t>, 3> open;  // open[i] holds the nodes of the priorities = i (mod 3)
  std::array<size_t, 3> open_head{};
  std::vector<std::vector<ArrivalState>> arrival_open;  // by priority minus the start's
  ReachScratch reach;
  StateSet generated;
  StateBits generated_bits;
};

// The idle search's actions in the order it tries them; Done follows the last.
enum class IdleAction : uint8_t { Wait, Up, Down, Left, Right, Done };

// The direction of a step action (not Wait or Done).
constexpr Direction step_of(IdleAction action) { return DIRECTIONS[static_cast<size_t>(action) - 1]; }

constexpr IdleAction next_action(IdleAction action) {
  return static_cast<IdleAction>(static_cast<uint8_t>(action) + 1);
}

struct IdleFrame {
  int32_t time = 0;
  CellCode cell = 0;
  IdleAction next = IdleAction::Wait;  // the next action to try from here
};

struct IdleScratch {
  std::vector<IdleFrame> stack;
  StateSet dead;  // (cell, time) from which no path stays clear of the constraints
};
