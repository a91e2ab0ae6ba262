/*
 * Steps before a path's last become claims in an open-addressed hash table, while the last step
 * becomes an entry in a per-cell linked list of resting robots. Two summaries per cell, the latest
 * claim and a bit per near step, let queries skip the hash probe where nobody passes. add_path and
 * remove_path change all of these together, so a path must be removed with the same robot and
 * steps it was added with. Queries therefore ask both the resting list and the claims, and a
 * collision count is built from the two.
 */
#include "fleet/path_table.h"

#include <algorithm>

#include "fleet/shift_back.h"

namespace {

constexpr uint64_t EMPTY_KEY = EMPTY_CLAIM;

// The home slot depends on the table's size, so entries can't keep their slots when the table
// grows.
size_t home_of(const PathTable& table, uint64_t key) { return claim_home(key, table.keys.size()); }

// Equal keys aren't looked for, since several robots may claim the same cell and step. Needs a
// free slot to end its probe and leaves `used` to the caller.
void place(PathTable& table, uint64_t key, AgentId owner) {
  size_t slot = home_of(table, key);
  while (table.keys[slot] != EMPTY_KEY) slot = (slot + 1) & (table.keys.size() - 1);
  table.keys[slot] = key;
  table.owners[slot] = owner;
}

void grow(PathTable& table) {
  std::vector<uint64_t> keys = std::move(table.keys);
  std::vector<AgentId> owners = std::move(table.owners);
  // From 1024 the size only doubles, so it stays a power of two, which the wrap-around by `size -
  // 1` relies on.
  table.keys.assign(std::max<size_t>(1024, keys.size() * 2), EMPTY_KEY);
  table.owners.assign(table.keys.size(), -1);
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] != EMPTY_KEY) place(table, keys[i], owners[i]);
}

void insert(PathTable& table, uint64_t key, AgentId owner) {
  // Keeps the table at most half full, so each probe meets an empty slot and ends: with 1024
  // slots, the 513th entry makes it grow to 2048.
  if ((table.used + 1) * 2 > table.keys.size()) grow(table);
  place(table, key, owner);
  ++table.used;
}

void erase(PathTable& table, uint64_t key, AgentId owner) {
  const size_t mask = table.keys.size() - 1;
  size_t slot = home_of(table, key);
  // The owner must match too, as other robots may hold the same key. An entry that isn't there
  // leaves the table unchanged.
  while (table.keys[slot] != key || table.owners[slot] != owner) {
    if (table.keys[slot] == EMPTY_KEY) return;
    slot = (slot + 1) & mask;
  }
  // Simply emptying the slot would cut the run, and lookups, which stop at the first empty slot,
  // would miss entries beyond it.
  shift_back(table.keys, table.owners, slot, [&table](uint64_t moved) { return home_of(table, moved); });
  --table.used;
}

// Later steps have no bit; may_be_claimed goes by the cell's last claim there. Within the range,
// step 70 is bit 6 of the cell's word 1.
void mark_near(PathTable& table, int32_t time, int32_t cell, bool held) {
  if (time < 0 || time >= NEAR_STEPS) return;
  uint64_t& word = table.near_claims[static_cast<size_t>(cell) * NEAR_WORDS + static_cast<size_t>(time) / 64];
  const uint64_t bit = uint64_t{1} << (time & 63);
  word = held ? word | bit : word & ~bit;
}

// Whether `found(owner)` holds for a robot whose path claims `cell` at
// `time`; the robots are asked in turn until one does.
template <typename Found>
bool any_claim(const PathTable& table, int32_t time, int32_t cell, Found found) {
  const uint64_t key = claim_key(time, cell);
  for (size_t slot = home_of(table, key); table.keys[slot] != EMPTY_KEY; slot = (slot + 1) & (table.keys.size() - 1))
    if (table.keys[slot] == key && found(table.owners[slot])) return true;
  return false;
}

// Calls `visit(owner)` for every robot whose path claims `cell` at `time`.
template <typename Visit>
void for_claims(const PathTable& table, int32_t time, int32_t cell, Visit visit) {
  any_claim(table, time, cell, [&visit](AgentId owner) {
    visit(owner);
    // Never satisfied, so the walk goes on to every claim.
    return false;
  });
}

// Both places are asked because a path's last step is only in the resting list and its earlier
// ones only among the claims.
bool holds(const PathTable& table, AgentId robot, int32_t time, int32_t cell) {
  bool resting = false;
  for_parked(table, cell,
             [&](AgentId owner, int32_t since) { resting = resting || (owner == robot && since <= time); });
  return resting || any_claim(table, time, cell, [robot](AgentId owner) { return owner == robot; });
}

void park(PathTable& table, AgentId robot, int32_t cell, int32_t since) {
  int32_t entry = table.free_parked;
  // Entries given back by unpark are used again before `parked` grows.
  if (entry >= 0) {
    table.free_parked = table.parked[static_cast<size_t>(entry)].next;
  } else {
    entry = static_cast<int32_t>(table.parked.size());
    table.parked.emplace_back();
  }
  int32_t& head = table.parked_head[static_cast<size_t>(cell)];
  table.parked[static_cast<size_t>(entry)] = {robot, since, head};
  head = entry;
}

void unpark(PathTable& table, AgentId robot, int32_t cell, int32_t since) {
  // `link` points at whichever index leads to the entry, the cell's head or the previous entry's
  // `next`, so removing the first entry needs no case of its own.
  for (int32_t* link = &table.parked_head[static_cast<size_t>(cell)]; *link >= 0;
       link = &table.parked[static_cast<size_t>(*link)].next) {
    Resting& entry = table.parked[static_cast<size_t>(*link)];
    if (entry.robot != robot || entry.since != since) continue;
    // Kept before the link is overwritten, since it is the only hold on the entry's index.
    // Likewise `entry.next` must be read before it is turned to the unused list.
    const int32_t unused = *link;
    *link = entry.next;
    entry.next = table.free_parked;
    table.free_parked = unused;
    return;
  }
}

// The cells a step holds: one for a robot without a package.
int cells_of(const IndexStep& step, int32_t (&cells)[2]) {
  cells[0] = step.robot;
  cells[1] = step.package;
  return step.package == step.robot ? 1 : 2;
}

}  // namespace

PathTable empty_path_table(int32_t cells) {
  PathTable table;
  table.parked_head.assign(static_cast<size_t>(cells), -1);
  table.last_claim.assign(static_cast<size_t>(cells), -1);
  table.near_claims.assign(static_cast<size_t>(cells) * NEAR_WORDS, 0);
  // Probes mask with the size less one, so even an empty table needs its slots.
  grow(table);
  return table;
}

// The path must not be empty. One of 4 steps claims its cells at 0, 1 and 2 and rests from 3; one
// of a single step only rests, from 0.
void add_path(PathTable& table, AgentId robot, const IndexPath& path) {
  const auto last = static_cast<int32_t>(path.size()) - 1;
  int32_t cells[2];
  for (int32_t time = 0; time < last; ++time) {
    const int count = cells_of(path[static_cast<size_t>(time)], cells);
    for (int i = 0; i < count; ++i) {
      insert(table, claim_key(time, cells[i]), robot);
      mark_near(table, time, cells[i], true);
      auto& latest = table.last_claim[static_cast<size_t>(cells[i])];
      latest = std::max(latest, time);
    }
  }
  table.latest_claim = std::max(table.latest_claim, last - 1);
  const int count = cells_of(path.back(), cells);
  for (int i = 0; i < count; ++i) park(table, robot, cells[i], last);
}

void remove_path(PathTable& table, AgentId robot, const IndexPath& path) {
  const auto last = static_cast<int32_t>(path.size()) - 1;
  int32_t cells[2];
  for (int32_t time = 0; time < last; ++time) {
    const int count = cells_of(path[static_cast<size_t>(time)], cells);
    for (int i = 0; i < count; ++i) {
      erase(table, claim_key(time, cells[i]), robot);
      // Robots may share a cell: its bit stays while another still claims it.
      if (!any_claim(table, time, cells[i], [](AgentId) { return true; })) mark_near(table, time, cells[i], false);
    }
  }
  const int count = cells_of(path.back(), cells);
  for (int i = 0; i < count; ++i) unpark(table, robot, cells[i], last);
  // A cell's latest claim may have been this robot's: look back for the latest one left.
  for (const IndexStep& step : path) {
    for (const int32_t cell : {step.robot, step.package}) {
      // Needs the claims above erased first. If this robot claimed the cell at 5 and another at 2,
      // the value walks from 5 down to 2; with no claim left it ends at -1.
      auto& latest = table.last_claim[static_cast<size_t>(cell)];
      while (latest >= 0 && !any_claim(table, latest, cell, [](AgentId) { return true; })) --latest;
    }
  }
}

// A path's claims end before its rest begins, so a robot isn't counted twice for one cell and
// step.
int32_t count_holders(const PathTable& table, int32_t time, int32_t cell, AgentId self) {
  int32_t count = 0;
  for_parked(table, cell, [&](AgentId owner, int32_t since) { count += owner != self && since <= time; });
  if (may_be_claimed(table, time, cell)) for_claims(table, time, cell, [&](AgentId owner) { count += owner != self; });
  return count;
}

void robots_at(const PathTable& table, int32_t time, int32_t cell, std::vector<AgentId>& robots) {
  for_parked(table, cell, [&](AgentId owner, int32_t since) {
    if (since <= time) robots.push_back(owner);
  });
  if (may_be_claimed(table, time, cell)) for_claims(table, time, cell, [&](AgentId owner) { robots.push_back(owner); });
}

int32_t count_swaps(const PathTable& table, int32_t time, int32_t from, int32_t to, AgentId self) {
  int32_t count = 0;
  // Resting robots needn't be asked at time - 1, as they no longer move. The step into `from` may
  // be a path's last, which is why holds looks at resting robots too.
  for_claims(table, time - 1, to, [&](AgentId owner) {
    if (owner != self && holds(table, owner, time, from)) ++count;
  });
  return count;
}

uint32_t path_collisions(const PathTable& table, AgentId robot, const IndexPath& path, std::vector<AgentId>* with) {
  uint32_t count = 0;
  int32_t cells[2];
  const auto note = [&](AgentId other) {
    ++count;
    if (with) with->push_back(other);
  };
  // Asked per cell, so a robot met on both the robot's and the package's cell in one step counts
  // twice.
  const auto meet_at = [&](int32_t time, int32_t cell) {
    for_parked(table, cell, [&](AgentId owner, int32_t since) {
      if (owner != robot && since <= time) note(owner);
    });
    if (may_be_claimed(table, time, cell))
      for_claims(table, time, cell, [&](AgentId owner) {
        if (owner != robot) note(owner);
      });
  };
  const auto last = static_cast<int32_t>(path.size()) - 1;
  for (int32_t time = 0; time <= last; ++time) {
    const IndexStep& step = path[static_cast<size_t>(time)];
    const int held = cells_of(step, cells);
    for (int i = 0; i < held; ++i) meet_at(time, cells[i]);
    if (time == 0) continue;
    const IndexStep& before = path[static_cast<size_t>(time - 1)];
    const std::pair<int32_t, int32_t> moves[2] = {{before.robot, step.robot}, {before.package, step.package}};
    // Robot is paired with robot and package with package; without a package only the first pair
    // is looked at.
    for (int i = 0; i < held; ++i) {
      const int32_t from = moves[i].first, to = moves[i].second;
      if (from == to || !may_be_claimed(table, time - 1, to)) continue;
      for_claims(table, time - 1, to, [&](AgentId owner) {
        if (owner != robot && holds(table, owner, time, from)) note(owner);
      });
    }
  }
  const int resting = cells_of(path.back(), cells);
  for (int i = 0; i < resting; ++i) {
    // Robots that come to rest on the same cell later, and those that pass over it.
    for_parked(table, cells[i], [&](AgentId owner, int32_t since) {
      // Those resting since `last` or earlier were already met in the loop above.
      if (owner != robot && since > last) note(owner);
    });
    // With `last` 5 and a latest claim at 9, steps 6 to 9 are looked at; beyond that nobody
    // passes.
    for (int32_t time = last + 1; time <= table.last_claim[static_cast<size_t>(cells[i])]; ++time)
      if (may_be_claimed(table, time, cells[i]))
        for_claims(table, time, cells[i], [&](AgentId owner) {
          if (owner != robot) note(owner);
        });
  }
  return count;
}
