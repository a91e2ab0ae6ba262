/*
 * Turns a call's constraint list into lookup tables and answers the hashed lookups. Each load
 * first undoes what the previous one wrote, from its lists of marked cells and set bits, so
 * clearing these costs by constraint, not by map size, while the map keeps its number of cells. It
 * then finds the latest time that matters, picks bits or hash keys by size, and files each
 * constraint that passes the filters.
 */
#include "planner/constraint_index.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace {

// The mask keeps only low bits, and the low bits of a product depend only on the key's low bits,
// so the high ones are folded down first.
size_t slot_of(uint64_t key, uint64_t mask) {
  key *= 0x9E3779B97F4A7C15ULL;
  key ^= key >> 31;
  return static_cast<size_t>(key & mask);
}

// An equal key ends the probe, so a repeat takes no second slot; otherwise a free slot ends it, as
// loading leaves at least three quarters of them free.
void add_key(ConstraintIndex& index, uint64_t key) {
  for (size_t at = slot_of(key, index.mask);; at = (at + 1) & index.mask) {
    if (index.keys[at] == key) return;
    if (index.keys[at] == EMPTY_KEY) {
      index.keys[at] = key;
      return;
    }
  }
}

void set_bit(ConstraintIndex& index, std::vector<uint64_t>& bits, uint64_t position, uint64_t tag) {
  uint64_t& word = bits[static_cast<size_t>(position >> 6)];
  const uint64_t mask = uint64_t{1} << (position & 63);
  if ((word & mask) != 0) return;
  word |= mask;
  index.set_bits.push_back(position << 1 | tag);
}

void mark(ConstraintIndex& index, CellCode cell, uint8_t kind) {
  uint8_t& bits = index.marks[slot(cell)];
  if (bits == 0) index.marked.push_back(cell);
  bits = static_cast<uint8_t>(bits | kind);
}

// The direction of the step from `from` to `to`, or none when they are not neighbours.
std::optional<Direction> step_direction(Cell from, Cell to) {
  // Widened before subtracting, so far-apart coordinates cannot overflow; two equal cells give 0
  // and 0, which match no direction.
  const int64_t rows = static_cast<int64_t>(to.row) - from.row;
  const int64_t columns = static_cast<int64_t>(to.column) - from.column;
  for (const Direction direction : DIRECTIONS)
    if (rows == row_step(direction) && columns == column_step(direction)) return direction;
  return std::nullopt;
}

}  // namespace

void load_constraints(ConstraintIndex& index, const GridIndex& grid, const CallCells& call,
                      std::span<const Constraint> constraints, uint64_t dense_limit) {
  const int32_t codes = grid.cells + 2;
  if (index.codes != codes) {
    index.codes = codes;
    index.marks.assign(static_cast<size_t>(codes), 0);
    index.marked.clear();
  }
  for (const CellCode cell : index.marked) index.marks[slot(cell)] = 0;
  index.marked.clear();
  // Entries hold absolute bit positions, so they clear the right bits even after codes has
  // changed: entry >> 7 is the word, (entry >> 1) & 63 the bit in it.
  for (const uint64_t entry : index.set_bits) {
    std::vector<uint64_t>& bits = (entry & 1) != 0 ? index.edge_bits : index.vertex_bits;
    bits[static_cast<size_t>(entry >> 7)] &= ~(uint64_t{1} << ((entry >> 1) & 63));
  }
  index.set_bits.clear();
  index.listed.clear();

  // The latest time that any constraint can matter at.
  index.last_time = 0;
  for (const Constraint& constraint : constraints)
    if (constraint.time > index.last_time && cell_code(grid, call, constraint.cell) != NO_CELL)
      index.last_time = constraint.time;
  const uint64_t vertex_count = (static_cast<uint64_t>(index.last_time) + 1) * static_cast<uint64_t>(codes);
  // Each (time, cell) takes one vertex bit and four edge bits: 102 codes and a last time of 9 give
  // 1020 positions, so 5100 bits must fit the limit.
  index.dense = vertex_count * 5 <= dense_limit;
  if (index.dense) {
    const size_t words = static_cast<size_t>(vertex_count / 64 + 1);
    if (index.vertex_bits.size() < words) index.vertex_bits.resize(words, 0);
    if (index.edge_bits.size() < words * 4) index.edge_bits.resize(words * 4, 0);
  }

  index.at_time.assign(static_cast<size_t>(index.last_time) + 1, 0);

  // A power of two, so that the mask can wrap a probe: 5 constraints ask for 20 slots and get 32.
  size_t slots = 16;
  while (slots < constraints.size() * 4) slots *= 2;
  if (index.keys.size() < slots) index.keys.resize(slots);
  std::fill(index.keys.begin(), index.keys.begin() + static_cast<std::ptrdiff_t>(slots), EMPTY_KEY);
  index.mask = slots - 1;

  for (const Constraint& constraint : constraints) {
    if (constraint.time <= 0) continue;
    const CellCode from = cell_code(grid, call, constraint.cell);
    if (from == NO_CELL) continue;
    const uint64_t position =
        static_cast<uint64_t>(constraint.time) * static_cast<uint64_t>(codes) + static_cast<uint64_t>(from);
    index.at_time[static_cast<size_t>(constraint.time)] = 1;
    if (constraint.kind == ConstraintKind::Vertex) {
      if (index.dense) set_bit(index, index.vertex_bits, position, 0);
      else add_key(index, vertex_key(index, constraint.time, from));
      mark(index, from, VERTEX_MARK);
      index.listed.push_back({constraint.time, from, ConstraintKind::Vertex});
    } else {
      const std::optional<Direction> direction = step_direction(constraint.cell, constraint.to);
      if (!direction) continue;
      if (index.dense) set_bit(index, index.edge_bits, position * 4 + direction_index(*direction), 1);
      else add_key(index, edge_key(index, constraint.time, from, *direction));
      mark(index, from, EDGE_MARK);
      index.listed.push_back({constraint.time, from, ConstraintKind::Edge, *direction});
    }
  }
}

// Must probe in the same order as add_key; a free slot proves absence because keys are never
// removed singly, only wiped together by a load.
bool constraint_key_present(const ConstraintIndex& index, uint64_t key) {
  for (size_t at = slot_of(key, index.mask);; at = (at + 1) & index.mask) {
    if (index.keys[at] == key) return true;
    if (index.keys[at] == EMPTY_KEY) return false;
  }
}
