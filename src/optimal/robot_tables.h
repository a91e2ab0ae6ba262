// What one robot's search reads besides the map: its constraints, indexed by
// time and cell or move, with the latest time each cell is forbidden at (a
// robot may only end its path where nothing later forbids it to stand), and
// the other robots' bodies in space and time, counted so that among equally
// cheap paths the search can take the one that meets the fewest of them.
// Paths stand on their last step for ever after it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "optimal/optimal_grid.h"

// One time step of a robot: its cell and its package's (its own again without one).
struct OptimalStep {
  int32_t robot = OPTIMAL_NO_CELL;
  int32_t package = OPTIMAL_NO_CELL;
  friend bool operator==(const OptimalStep&, const OptimalStep&) = default;
};
using OptimalPath = std::vector<OptimalStep>;

// A prohibition on one robot and its package: standing on `cell` at `time`,
// or (edge) moving from `cell` one step in `direction`, arriving at `time`.
// Vertex prohibitions may also span every time from `time` on (From),
// forbid standing on `cell` at every time from `time` on, so that the robot
// must be off it at one of them at least (Leave), or span the times from
// `time` to `until` (Range). Must is the one demand instead: a body of the
// robot stands on `cell` at `time`.
enum class ConstraintSpan : int32_t { At = 0, From = 1, Leave = 2, Range = 3, Must = 4 };
struct OptimalConstraint {
  int32_t robot = 0;
  bool edge = false;
  int32_t time = 0;
  int32_t cell = OPTIMAL_NO_CELL;
  int32_t direction = 0;
  ConstraintSpan span = ConstraintSpan::At;
  int32_t until = 0;  // Range: the last time forbidden
};

// A robot is held to at most this many cells it must leave (one bit each in its search).
inline constexpr size_t OPTIMAL_MOST_LEAVES = 16;
struct LeaveCell {
  int32_t cell = OPTIMAL_NO_CELL;
  int32_t time = 0;  // off the cell at this time or a later one
};

// Times and cells are packed into 64-bit keys: times below 2^20, cells below 2^22.
inline constexpr int32_t OPTIMAL_MOST_TIME = (int32_t{1} << 20) - 2;
inline constexpr int32_t OPTIMAL_MOST_CELLS = int32_t{1} << 22;

struct ConstraintTable {
  // Vertex prohibitions at times from EARLY_TIMES on, and every edge prohibition, by key.
  std::unordered_set<uint64_t> vertex;
  std::unordered_set<uint64_t> edge;
  // Per cell up to the highest one any vertex prohibition names (look-ups read those arrays, not
  // hash tables, for the cells and early times that nearly every search stays within): which
  // kinds name it (VERTEX_TIMED, VERTEX_FOREVER), its times below EARLY_TIMES forbidden, one bit
  // each, the time from which it is forbidden for ever, the latest time it is forbidden at (-1 none).
  static constexpr int32_t EARLY_TIMES = 64;
  static constexpr uint8_t VERTEX_TIMED = 1, VERTEX_FOREVER = 2;
  std::vector<uint8_t> vertex_cells;
  std::vector<uint64_t> vertex_early;
  std::vector<int32_t> forever;
  std::vector<int32_t> latest;
  std::vector<uint8_t> edge_cells;  // per cell: whether an edge prohibition leaves it
  std::vector<LeaveCell> leave;                 // cells the robot may not stay on for ever from their times
  std::vector<std::pair<int32_t, int32_t>> must;  // (time, cell): a body of the robot stands there then
  int32_t last_time = 0;                        // the latest time of any constraint

  bool forbids_cell(int32_t time, int32_t cell) const {
    const auto at = static_cast<size_t>(cell);
    if (at >= vertex_cells.size() || vertex_cells[at] == 0) return false;
    if ((vertex_cells[at] & VERTEX_FOREVER) && forever[at] <= time) return true;
    if (!(vertex_cells[at] & VERTEX_TIMED) || time > latest[at]) return false;
    if (time < EARLY_TIMES) return (vertex_early[at] >> time & 1u) != 0;
    return vertex.count((static_cast<uint64_t>(time) << 32) | static_cast<uint32_t>(cell)) != 0;
  }
  bool forbids_move(int32_t time, int32_t from, int32_t direction) const {
    return time <= last_time && static_cast<size_t>(from) < edge_cells.size() && edge_cells[static_cast<size_t>(from)] &&
           edge.count((static_cast<uint64_t>(time) << 24) | static_cast<uint64_t>(from) << 2 |
                      static_cast<uint64_t>(direction)) != 0;
  }
  // Whether any demand falls on `time`.
  bool demands_at(int32_t time) const {
    for (const auto& demand : must)
      if (demand.first == time) return true;
    return false;
  }
  // Whether a robot with its bodies on `robot` and `package` at `time` keeps every demand of that time.
  bool keeps_demands(int32_t time, int32_t robot, int32_t package) const {
    for (const auto& [at, cell] : must)
      if (at == time && robot != cell && package != cell) return false;
    return true;
  }
  // The same for a robot standing there from `time` on, for ever.
  bool keeps_demands_after(int32_t time, int32_t robot, int32_t package) const {
    for (const auto& [at, cell] : must)
      if (at >= time && robot != cell && package != cell) return false;
    return true;
  }
  // Whether a robot may stand on `cell` from `time` on, for ever.
  bool free_after(int32_t time, int32_t cell) const {
    const auto at = static_cast<size_t>(cell);
    if (at >= vertex_cells.size()) return true;
    if (vertex_cells[at] & VERTEX_FOREVER) return false;
    return latest[at] <= time;
  }
};

void add_constraint(ConstraintTable& table, const OptimalConstraint& constraint);

// The bodies of every robot but one, per time step; those that have ended stand parked for ever.
struct OthersTable {
  int32_t cells = 0;
  // (time * cells + cell) -> bodies there while moving, while times * cells stays small; else `timed`
  std::vector<uint16_t> dense;
  std::vector<size_t> dense_set;  // the entries of `dense` that are not 0
  bool use_dense = false;
  std::unordered_map<uint64_t, uint16_t> timed;       // (time << 32 | cell) -> bodies there while moving
  std::vector<std::vector<int32_t>> parked;  // per cell: the times robots park there from
  std::vector<int32_t> parked_cells;         // the cells anyone parks on
  int32_t last_time = 0;                              // after it nobody moves

  uint32_t bodies_at(int32_t time, int32_t cell) const {
    uint32_t count = 0;
    if (time < last_time) {
      if (use_dense) {
        count += dense[static_cast<size_t>(time) * static_cast<size_t>(cells) + static_cast<size_t>(cell)];
      } else if (!timed.empty()) {
        const auto found = timed.find((static_cast<uint64_t>(time) << 32) | static_cast<uint32_t>(cell));
        if (found != timed.end()) count += found->second;
      }
    }
    for (const int32_t since : parked[static_cast<size_t>(cell)]) count += since <= time ? 1 : 0;
    return count;
  }
};

// The table of every path in `paths` but that of robot `skipped`, on a map of `cells` cells.
void fill_others(OthersTable& table, int32_t cells, const std::vector<const OptimalPath*>& paths, size_t skipped);

