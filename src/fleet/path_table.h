// Every robot's path at once, colliding or not: which robots hold a cell at a
// step (any number of them), who rests where once its path has ended, and how
// many collisions a path has with the others held. A path held here is
// collision-free exactly when its collision count is 0.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "fleet/reservations.h"

struct PathTable {
  // Open addressing over (time, cell) keys; one entry per robot holding the
  // cell, so equal keys repeat. Holds the steps before each path's last step.
  std::vector<uint64_t> keys;
  std::vector<AgentId> owners;
  size_t used = 0;
  std::vector<std::vector<std::pair<AgentId, int32_t>>> parked;  // per cell: robot, the step it rests there from
  std::vector<int32_t> last_claim;  // per cell: the latest step held in `keys`, -1 when none
  int32_t latest_claim = -1;        // at least every step held (removal never lowers it)
};

PathTable empty_path_table(int32_t cells);

void add_path(PathTable& table, AgentId robot, const IndexPath& path);
void remove_path(PathTable& table, AgentId robot, const IndexPath& path);

// The robots other than `self` on `cell` at `time`, parked or on their way.
int32_t holders_at(const PathTable& table, int32_t time, int32_t cell, AgentId self);

// Appends the robots on `cell` at `time`, parked or on their way, to `robots`.
void robots_at(const PathTable& table, int32_t time, int32_t cell, std::vector<AgentId>& robots);

// The robots other than `self` that move one of their cells from `to` to `from` between time - 1 and time.
int32_t swaps_at(const PathTable& table, int32_t time, int32_t from, int32_t to, AgentId self);

// The collisions of `robot`'s path, held or not, with every other robot held:
// a shared cell counts at each of its steps up to the path's end, a swap once,
// and each step another robot passes over the cells it rests on. When `with`
// is set, the robots met are appended to it (repeats possible).
uint32_t path_collisions(const PathTable& table, AgentId robot, const IndexPath& path, std::vector<AgentId>* with);
