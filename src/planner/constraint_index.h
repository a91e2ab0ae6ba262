// The constraints of one call, indexed by time and cell number so that every
// check of a move is a byte test and, rarely, one hash lookup, or one bit test
// when times and cells are few enough for a bit per (time, cell). Constraints that
// no move of the call can meet are left out: a time of 0 or less (moves arrive
// at time 1 and later), a cell off the map that is neither the start nor the
// package's start, and an edge between cells that are not neighbours.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "planner/grid_index.h"
#include "planner/types.h"

// One indexed constraint: its time, the cell number it names (an Edge's `from`)
// and, for an Edge, the direction of its move.
struct IndexedConstraint {
  int32_t time = 0;
  CellCode cell = 0;
  ConstraintKind kind = ConstraintKind::Vertex;
  Direction direction = Direction::Up;  // an Edge's only
};

struct ConstraintIndex {
  int32_t codes = 0;            // cell numbers of the map the marks were sized for
  int32_t last_time = 0;        // largest time of an indexed constraint, 0 when none
  std::vector<uint8_t> marks;   // per cell number: which kinds of constraint name it
  std::vector<int32_t> marked;  // the cell numbers with marks, to clear them
  std::vector<uint64_t> keys;   // open addressing; EMPTY_KEY marks a free slot
  uint64_t mask = 0;
  bool dense = false;                     // the bits below hold the constraints, not the keys
  std::vector<uint64_t> vertex_bits;      // bit time * codes + cell
  std::vector<uint64_t> edge_bits;        // bit (time * codes + from) * 4 + direction
  std::vector<uint64_t> set_bits;         // positions set, (position << 1) | (1 for an edge), to clear them
  std::vector<IndexedConstraint> listed;  // every indexed constraint, in list order
  std::vector<uint8_t> at_time;           // per time up to last_time: 1 when a constraint has that time
};

inline constexpr uint8_t VERTEX_MARK = 1;
inline constexpr uint8_t EDGE_MARK = 2;
inline constexpr uint64_t EMPTY_KEY = ~uint64_t{0};

// Empties the index and adds every constraint of the list; a repeated
// constraint is kept once. Bits are used when they need at most `dense_limit`.
void load_constraints(ConstraintIndex& index, const GridIndex& grid, const CallCells& call,
                      std::span<const Constraint> constraints, uint64_t dense_limit);

bool constraint_key_present(const ConstraintIndex& index, uint64_t key);

inline uint64_t vertex_key(const ConstraintIndex& index, int32_t time, CellCode cell) {
  return ((static_cast<uint64_t>(time) * static_cast<uint64_t>(index.codes) + static_cast<uint64_t>(cell)) << 3) | 4;
}

inline uint64_t edge_key(const ConstraintIndex& index, int32_t time, CellCode from, Direction direction) {
  return ((static_cast<uint64_t>(time) * static_cast<uint64_t>(index.codes) + static_cast<uint64_t>(from)) << 3) |
         direction_index(direction);
}

inline bool bit_set(const std::vector<uint64_t>& bits, uint64_t position) {
  return ((bits[static_cast<size_t>(position >> 6)] >> (position & 63)) & 1) != 0;
}

// False when no constraint has this time, so that no move arriving then needs
// a check: constraints name a few times of a call's many.
inline bool constrained_at(const ConstraintIndex& index, int32_t time) {
  return time <= index.last_time && index.at_time[static_cast<size_t>(time)] != 0;
}

// True when a Vertex constraint forbids cell number `cell` at `time`.
inline bool vertex_forbidden(const ConstraintIndex& index, int32_t time, CellCode cell) {
  if (time > index.last_time) return false;
  const uint64_t position =
      static_cast<uint64_t>(time) * static_cast<uint64_t>(index.codes) + static_cast<uint64_t>(cell);
  if (index.dense) return bit_set(index.vertex_bits, position);
  if ((index.marks[slot(cell)] & VERTEX_MARK) == 0) return false;
  return constraint_key_present(index, position << 3 | 4);
}

// True when an Edge constraint forbids the move from `from` in `direction` arriving at `time`.
inline bool edge_forbidden(const ConstraintIndex& index, int32_t time, CellCode from, Direction direction) {
  if (time > index.last_time) return false;
  const uint64_t position =
      static_cast<uint64_t>(time) * static_cast<uint64_t>(index.codes) + static_cast<uint64_t>(from);
  if (index.dense) return bit_set(index.edge_bits, position * 4 + direction_index(direction));
  if ((index.marks[slot(from)] & EDGE_MARK) == 0) return false;
  return constraint_key_present(index, position << 3 | direction_index(direction));
}
