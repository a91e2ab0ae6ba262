// Conflict detection: find_first_conflict scans the robots' paths step by step
// (a robot that has finished stands on its last step) and reports the first
// collision, a shared cell at one step (Vertex) or two cells swapped between
// two steps (Edge), robot and package cells alike; none when the paths are
// collision free. Robots are scanned in ascending robot number.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/cell.h"
#include "model/task.h"
#include "planner/types.h"

// The scan runs this many steps past the longest path.
inline constexpr int32_t HORIZON_SLACK = 10;

enum class ConflictKind : uint32_t { Vertex = 0, Edge = 1 };

struct Move {
  Cell from;
  Cell to;
  friend bool operator==(const Move&, const Move&) = default;
};

struct Conflict {
  ConflictKind kind = ConflictKind::Vertex;
  AgentId agent1 = 0;  // the robot whose claim was recorded first
  AgentId agent2 = 0;  // the robot whose claim met it
  int32_t time = 0;    // Edge: the step at which the swapping moves end
  Cell cell;           // Vertex only: the shared cell
  Move move1;          // Edge only: agent1's own move, (cell at time - 1, cell at time)
  Move move2;          // Edge only: agent2's own move, the reverse of move1
  friend bool operator==(const Conflict&, const Conflict&) = default;
};

// Who holds which cell at one time step. Cells on the map live in a dense
// array, cells off it (and every cell of a map too big for the array) in a
// small open-addressing table; both are emptied in constant time by raising a
// generation stamp.
struct CellOwners {
  struct Slot {
    uint32_t stamp = 0;
    AgentId owner = 0;
  };
  struct FarSlot {
    uint32_t stamp = 0;
    AgentId owner = 0;
    Cell cell;
  };
  int32_t height = 0;  // of the dense array: the map's, or 0 when its cells use the small table
  int32_t width = 0;
  std::vector<Slot> dense;
  std::vector<FarSlot> far;  // capacity a power of two, at least twice the claims of one step
  uint32_t stamp = 0;
};

// The detector's reusable scratch state; sized on first use for a map and a
// robot count, its contents mean nothing between calls.
struct ConflictScratch {
  // Maps of more cells keep every claim in the small tables: two dense arrays
  // of 8 bytes a cell would outweigh the rest of a big map's planning, while a
  // step holds only two cells per robot.
  size_t dense_most_cells = size_t{1} << 20;
  CellOwners previous;  // the cells of the last step scanned
  CellOwners current;
  struct Timeline {
    const Step* steps = nullptr;
    int32_t last = 0;  // index of the final step
  };
  std::vector<Timeline> timelines;
};

// `paths[a]` is robot a's path, never empty. The map only decides which cells
// use the dense tables; any Cell is accepted.
std::optional<Conflict> find_first_conflict(std::span<const Path* const> paths, const CellMap& map,
                                            ConflictScratch& scratch);

std::optional<Conflict> find_first_conflict(const std::vector<Path>& paths, const CellMap& map);

// The same answer for paths that are those of an earlier call whose first
// conflict came at step `clean_before`, except robot `changed`'s: before
// that step only that robot can collide, so those steps are looked at for its
// collisions alone, and scanned whole from where it first collides.
std::optional<Conflict> find_first_conflict_after_change(std::span<const Path* const> paths, const CellMap& map,
                                                         ConflictScratch& scratch, AgentId changed,
                                                         int32_t clean_before);
