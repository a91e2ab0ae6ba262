// Every robot's path at once, colliding or not: which robots hold a cell at a
// step (any number of them), who rests where once its path has ended, and how
// many collisions a path has with the others held. A path held here is
// collision-free exactly when its collision count is 0.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "fleet/reservations.h"

// A robot resting on a cell from a step on: one entry of that cell's list.
struct Resting {
  AgentId robot = -1;
  int32_t since = 0;
  int32_t next = -1;  // the next entry of the cell's list (or of the unused entries), -1 at its end
};

struct PathTable {
  // Open addressing over (time, cell) keys; one entry per robot holding the
  // cell, so equal keys repeat. Holds the steps before each path's last step.
  std::vector<uint64_t> keys;
  std::vector<AgentId> owners;
  size_t used = 0;
  // Who rests where: per cell the first entry of its list, -1 when none. A
  // few bytes a cell, since the largest maps have hundreds of millions of cells and few robots rest.
  std::vector<int32_t> parked_head;
  std::vector<Resting> parked;
  int32_t free_parked = -1;         // the first unused entry of `parked`, -1 when none
  std::vector<int32_t> last_claim;  // per cell: the latest step held in `keys`, -1 when none
  int32_t latest_claim = -1;        // at least every step held (removal never lowers it)
  // Per cell NEAR_WORDS words: bit t set while `keys` holds (t, cell) for
  // some robot, so that the searches learn that nobody passes a cell at such
  // a step (the common answer) without a probe.
  std::vector<uint64_t> near_claims;
};

// False when no path claims `cell` at `time`; true when one may.
inline bool may_be_claimed(const PathTable& table, int32_t time, int32_t cell) {
  const auto at = static_cast<size_t>(cell);
  if (time > table.last_claim[at] || time < 0) return false;
  if (time >= NEAR_STEPS) return true;
  return (table.near_claims[at * NEAR_WORDS + static_cast<size_t>(time) / 64] >> (time & 63)) & 1;
}

// Calls `visit(robot, since)` for every robot resting on `cell`.
template <class Visit>
void for_parked(const PathTable& table, int32_t cell, Visit visit) {
  for (int32_t at = table.parked_head[static_cast<size_t>(cell)]; at >= 0;) {
    const Resting& entry = table.parked[static_cast<size_t>(at)];
    visit(entry.robot, entry.since);
    at = entry.next;
  }
}

inline bool anyone_parked(const PathTable& table, int32_t cell) {
  return table.parked_head[static_cast<size_t>(cell)] >= 0;
}

PathTable empty_path_table(int32_t cells);

void add_path(PathTable& table, AgentId robot, const IndexPath& path);
void remove_path(PathTable& table, AgentId robot, const IndexPath& path);

// holders_at where a robot rests on `cell` or a path may claim it at `time`.
int32_t count_holders(const PathTable& table, int32_t time, int32_t cell, AgentId self);

// The robots other than `self` on `cell` at `time`, parked or on their way.
inline int32_t holders_at(const PathTable& table, int32_t time, int32_t cell, AgentId self) {
  if (!anyone_parked(table, cell) && !may_be_claimed(table, time, cell)) return 0;
  return count_holders(table, time, cell, self);
}

// Appends the robots on `cell` at `time`, parked or on their way, to `robots`.
void robots_at(const PathTable& table, int32_t time, int32_t cell, std::vector<AgentId>& robots);

// swaps_at where a path may claim `to` at time - 1.
int32_t count_swaps(const PathTable& table, int32_t time, int32_t from, int32_t to, AgentId self);

// The robots other than `self` that move one of their cells from `to` to `from` between time - 1 and time.
inline int32_t swaps_at(const PathTable& table, int32_t time, int32_t from, int32_t to, AgentId self) {
  return may_be_claimed(table, time - 1, to) ? count_swaps(table, time, from, to, self) : 0;
}

// The collisions of `robot`'s path, held or not, with every other robot held:
// a shared cell counts at each of its steps up to the path's end, a swap once,
// and each step another robot passes over the cells it rests on. When `with`
// is set, the robots met are appended to it (repeats possible).
uint32_t path_collisions(const PathTable& table, AgentId robot, const IndexPath& path, std::vector<AgentId>* with);
