// The cells the already planned robots hold: who stands on which cell at which
// time step (robot and package cells alike), and from which step on a robot
// that has finished stays on its last cells for good. A robot searching its
// path asks whether a cell is taken at a step, whether a move would swap with
// another robot's move, and from which step on a cell stays free for ever.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "model/task.h"

inline constexpr int32_t NEVER = std::numeric_limits<int32_t>::max();

// A robot's position at one step as grid indices; a robot without a package has package == robot.
struct IndexStep {
  int32_t robot = 0;
  int32_t package = 0;
  friend bool operator==(const IndexStep&, const IndexStep&) = default;
};

using IndexPath = std::vector<IndexStep>;

// Open addressing over (time, cell) keys with linear probing; removal shifts
// the following entries back, so that no tombstones slow the look-ups down.
struct ClaimTable {
  std::vector<uint64_t> keys;  // EMPTY_KEY where free
  std::vector<AgentId> owners;
  size_t used = 0;
};

// Steps below this are also marked in a bitmap per cell, so that the
// searches learn that a cell is free at such a step (the common answer)
// without a probe of the table.
inline constexpr int32_t NEAR_STEPS = 256;
inline constexpr size_t NEAR_WORDS = NEAR_STEPS / 64;  // words per cell

struct Reservations {
  ClaimTable claims;                  // steps before each robot's last step
  std::vector<uint64_t> near_claims;  // per cell NEAR_WORDS words: bit t set when `claims` holds (t, cell)
  std::vector<int32_t> parked_since;  // per cell: the last step of the robot that ends there, NEVER when none
  std::vector<AgentId> parked_by;     // per cell: that robot, -1 when none
  std::vector<int32_t> last_claim;    // per cell: the latest step held in `claims`, -1 when none
  // At least every step held in `claims` (release never lowers it): from the
  // step after it on, only parked robots remain.
  int32_t latest_claim = -1;
};

Reservations empty_reservations(int32_t cells);

// The robot holding `cell` at `time` in the table, or -1; the caller has
// ruled out neither the bitmap nor the cell's latest claim.
AgentId claim_holder(const Reservations& reservations, int32_t time, int32_t cell);

// The robot holding `cell` at `time`, or -1.
inline AgentId holder(const Reservations& reservations, int32_t time, int32_t cell) {
  const auto at = static_cast<size_t>(cell);
  if (time > reservations.last_claim[at] || time < 0) return -1;
  if (time < NEAR_STEPS) {
    const uint64_t word = reservations.near_claims[at * NEAR_WORDS + static_cast<size_t>(time) / 64];
    if (!((word >> (time & 63)) & 1)) return -1;
  }
  return claim_holder(reservations, time, cell);
}

// The robot that holds `cell` at `time`, parked or on its way, or -1.
inline AgentId occupant(const Reservations& reservations, int32_t time, int32_t cell) {
  if (reservations.parked_since[static_cast<size_t>(cell)] <= time)
    return reservations.parked_by[static_cast<size_t>(cell)];
  return holder(reservations, time, cell);
}

// The robot that moves one of its cells from `to` to `from` between time - 1 and time, or -1.
// Its path may end on `from` at `time`, so that step is held as parked, not claimed.
inline AgentId swapper(const Reservations& reservations, int32_t time, int32_t from, int32_t to) {
  const AgentId other = holder(reservations, time - 1, to);
  return other >= 0 && occupant(reservations, time, from) == other ? other : -1;
}

void reserve_path(Reservations& reservations, AgentId robot, const IndexPath& path);

// Takes back what reserve_path(robot, path) added.
void release_path(Reservations& reservations, const IndexPath& path);

// One cell held at one step, as by a path that only passes there: a search
// keeps off it at that step and may end on it only after. Each robot given
// its own number never makes a swap with another's step.
void reserve_step(Reservations& reservations, AgentId robot, int32_t time, int32_t cell);

// Takes back what reserve_step(robot, time, cell) added.
void release_step(Reservations& reservations, int32_t time, int32_t cell);

// Takes back every path held, which must be all of `paths` (empty ones
// aside): the reservations are then as empty_reservations made them, at the
// cost of the paths' steps and not of the map's cells.
void clear_reservations(Reservations& reservations, const std::vector<IndexPath>& paths);
