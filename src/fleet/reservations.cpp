/*
 * Keeps the timetable of held cells that path searches query. Steps before a path's last go into a
 * hash table keyed by time and cell, mirrored for early steps in a bitmap, while the last step is
 * recorded per cell as parked. The per-cell latest claim lets look-ups skip the table, so claims
 * and releases must keep table, bitmap and latest claim in agreement. Reservations have to come
 * from empty_reservations first, and a release must be given the same path or step that was
 * reserved.
 */
#include "fleet/reservations.h"

#include <algorithm>

#include "fleet/shift_back.h"

namespace {

constexpr uint64_t EMPTY_KEY = EMPTY_CLAIM;

size_t slot_of(const ClaimTable& table, uint64_t key) { return claim_home(key, table.keys.size()); }

// Sizes start at 1024 and double, so they stay powers of two, which the `& (size - 1)` wrap of
// every probe relies on. Entries are placed anew because a key's home slot depends on the table
// size.
void grow(ClaimTable& table) {
  ClaimTable bigger;
  bigger.keys.assign(std::max<size_t>(1024, table.keys.size() * 2), EMPTY_KEY);
  bigger.owners.assign(bigger.keys.size(), -1);
  for (size_t i = 0; i < table.keys.size(); ++i) {
    if (table.keys[i] == EMPTY_KEY) continue;
    size_t slot = slot_of(bigger, table.keys[i]);
    while (bigger.keys[slot] != EMPTY_KEY) slot = (slot + 1) & (bigger.keys.size() - 1);
    bigger.keys[slot] = table.keys[i];
    bigger.owners[slot] = table.owners[i];
  }
  bigger.used = table.used;
  table = std::move(bigger);
}

void insert(ClaimTable& table, uint64_t key, AgentId owner) {
  // Keeps the table at most half full, so each probe loop meets a free slot and ends. With 1024
  // slots, the insert that finds 512 used grows the table to 2048 first.
  if ((table.used + 1) * 2 > table.keys.size()) grow(table);
  size_t slot = slot_of(table, key);
  while (table.keys[slot] != EMPTY_KEY && table.keys[slot] != key) slot = (slot + 1) & (table.keys.size() - 1);
  // A key already present only changes owner and is not counted again, as when a robot without a
  // package claims its one cell twice.
  if (table.keys[slot] == EMPTY_KEY) ++table.used;
  table.keys[slot] = key;
  table.owners[slot] = owner;
}

void erase(ClaimTable& table, uint64_t key) {
  const size_t mask = table.keys.size() - 1;
  size_t slot = slot_of(table, key);
  while (table.keys[slot] != key) {
    // An absent key is no error: the second release of a cell that is both robot and package ends
    // here, leaving `used` right.
    if (table.keys[slot] == EMPTY_KEY) return;
    slot = (slot + 1) & mask;
  }
  // Just emptying the slot would break the probe run, and keys placed beyond it could no longer be
  // found.
  shift_back(table.keys, table.owners, slot, [&table](uint64_t moved) { return slot_of(table, moved); });
  --table.used;
}

void mark_near(Reservations& reservations, int32_t time, int32_t cell, bool held) {
  if (time < 0 || time >= NEAR_STEPS) return;
  // For example, step 70 of a cell is bit 6 in the second of its words.
  uint64_t& word = reservations.near_claims[static_cast<size_t>(cell) * NEAR_WORDS + static_cast<size_t>(time) / 64];
  const uint64_t bit = uint64_t{1} << (time & 63);
  word = held ? word | bit : word & ~bit;
}

void claim(Reservations& reservations, int32_t time, int32_t cell, AgentId robot) {
  insert(reservations.claims, claim_key(time, cell), robot);
  mark_near(reservations, time, cell, true);
}

void unclaim(Reservations& reservations, int32_t time, int32_t cell) {
  erase(reservations.claims, claim_key(time, cell));
  mark_near(reservations, time, cell, false);
}

}  // namespace

Reservations empty_reservations(int32_t cells) {
  Reservations reservations;
  reservations.parked_since.assign(static_cast<size_t>(cells), NEVER);
  reservations.parked_by.assign(static_cast<size_t>(cells), -1);
  reservations.last_claim.assign(static_cast<size_t>(cells), -1);
  reservations.near_claims.assign(static_cast<size_t>(cells) * NEAR_WORDS, 0);
  // Gives the table its first slots, since look-ups and erasures mask with the size minus one and
  // need a free slot to stop at.
  grow(reservations.claims);
  return reservations;
}

AgentId claim_holder(const Reservations& reservations, int32_t time, int32_t cell) {
  const ClaimTable& table = reservations.claims;
  const uint64_t key = claim_key(time, cell);
  for (size_t slot = slot_of(table, key);; slot = (slot + 1) & (table.keys.size() - 1)) {
    if (table.keys[slot] == key) return table.owners[slot];
    if (table.keys[slot] == EMPTY_KEY) return -1;
  }
}

void reserve_path(Reservations& reservations, AgentId robot, const IndexPath& path) {
  const auto last = static_cast<int32_t>(path.size()) - 1;
  // The last step is left out here and held as parked below: a path of three steps claims times 0
  // and 1 and parks from 2 on. The path must not be empty.
  for (int32_t time = 0; time < last; ++time) {
    for (const int32_t cell : {path[static_cast<size_t>(time)].robot, path[static_cast<size_t>(time)].package}) {
      claim(reservations, time, cell, robot);
      auto& latest = reservations.last_claim[static_cast<size_t>(cell)];
      latest = std::max(latest, time);
    }
  }
  reservations.latest_claim = std::max(reservations.latest_claim, last - 1);
  for (const int32_t cell : {path.back().robot, path.back().package}) {
    reservations.parked_since[static_cast<size_t>(cell)] = last;
    reservations.parked_by[static_cast<size_t>(cell)] = robot;
  }
}

void release_path(Reservations& reservations, const IndexPath& path) {
  const auto last = static_cast<int32_t>(path.size()) - 1;
  for (int32_t time = 0; time < last; ++time)
    for (const int32_t cell : {path[static_cast<size_t>(time)].robot, path[static_cast<size_t>(time)].package})
      unclaim(reservations, time, cell);
  for (const int32_t cell : {path.back().robot, path.back().package}) {
    reservations.parked_since[static_cast<size_t>(cell)] = NEVER;
    reservations.parked_by[static_cast<size_t>(cell)] = -1;
  }
  // A cell's latest claim may have been this robot's: look back for the latest one left.
  for (const IndexStep& step : path) {
    // Runs only after all the path's claims are gone, or the walk would stop at one of its own. If
    // a cell was held at 3 and 9 and 9 is released, it goes down to 3.
    for (const int32_t cell : {step.robot, step.package}) {
      auto& latest = reservations.last_claim[static_cast<size_t>(cell)];
      while (latest >= 0 && holder(reservations, latest, cell) < 0) --latest;
    }
  }
}

void reserve_step(Reservations& reservations, AgentId robot, int32_t time, int32_t cell) {
  claim(reservations, time, cell, robot);
  auto& latest = reservations.last_claim[static_cast<size_t>(cell)];
  latest = std::max(latest, time);
  reservations.latest_claim = std::max(reservations.latest_claim, time);
}

void release_step(Reservations& reservations, int32_t time, int32_t cell) {
  unclaim(reservations, time, cell);
  auto& latest = reservations.last_claim[static_cast<size_t>(cell)];
  while (latest >= 0 && holder(reservations, latest, cell) < 0) --latest;
}

void clear_reservations(Reservations& reservations, const std::vector<IndexPath>& paths) {
  for (const IndexPath& path : paths) {
    const auto last = static_cast<int32_t>(path.size()) - 1;
    for (int32_t time = 0; time <= last; ++time) {
      for (const int32_t cell : {path[static_cast<size_t>(time)].robot, path[static_cast<size_t>(time)].package}) {
        // The last step was never claimed, only parked. No look-back for an earlier claim is
        // needed, as every path goes.
        if (time < last) unclaim(reservations, time, cell);
        reservations.last_claim[static_cast<size_t>(cell)] = -1;
        reservations.parked_since[static_cast<size_t>(cell)] = NEVER;
        reservations.parked_by[static_cast<size_t>(cell)] = -1;
      }
    }
  }
  // Can be lowered here, unlike in a single release, because no path's claim is left.
  reservations.latest_claim = -1;
}
