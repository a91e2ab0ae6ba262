// Distances on the static map that guide the window searches: walking
// distances to a cell and push distances of a package to a cell (the pushes
// a package needs when its robot may always stand behind it: a relaxation,
// so a cell it calls unreachable truly is), both counting only the pushes
// that `lanes` allows. Tables are built when first asked
// for and kept until released; a distance too long for 16 bits counts as TOO_FAR.
// Within a step's allowance (cells settled, a clock) a table is built a part
// at a time: a search cut where the allowance ends goes on from there later.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "documents/competition.h"
#include "lifelong/lane_rule.h"

inline constexpr uint16_t TOO_FAR = 0xFFFF;

using DistanceTable = std::vector<uint16_t>;  // per cell

// A table whose search stopped where a step's allowance ran out: the walk's
// breadth-first queue, or the side distances' ring of buckets (side_distances.h).
struct TableBuild {
  DistanceTable table;
  std::vector<int32_t> queue;
  size_t head = 0;
  std::vector<std::vector<int32_t>> buckets;
  uint32_t cost = 0;    // the bucket being read
  size_t pending = 0;   // states in the buckets
};

// Tables under construction at once, at most: a new one waits until one of them is finished.
inline constexpr size_t OPEN_BUILDS = 4;

struct DistanceTables {
  const CompetitionMap* map = nullptr;
  LaneRule lanes;                                   // the pushes every table counts (lane_rule.h)
  std::vector<uint8_t> turn_cost;                   // per cell, beyond the walk round (lane_rule.h); empty: 0
  std::unordered_map<int32_t, DistanceTable> walk;  // by target cell
  std::unordered_map<int32_t, DistanceTable> push;  // by goal cell of the package
  std::unordered_map<int32_t, DistanceTable> side;  // by goal cell: 4 per cell, side_distances.h
  std::vector<uint16_t> around;                     // 16 per cell, side_distances.h
  std::unordered_map<int32_t, TableBuild> walk_building;  // by target cell, cut by an allowance
  std::unordered_map<int32_t, TableBuild> side_building;  // by goal cell
  std::vector<int32_t> queue;                       // the breadth-first searches' scratch
  std::vector<uint32_t> stamp;                      // per cell: the local search that last saw it
  std::vector<uint16_t> depth;                      // per cell: its depth in that search
  uint32_t stamp_now = 0;
  // What the one-step ranking may still build in this step: new tables past it wait for a later step.
  std::optional<uint64_t> builds_left;
  // Cells (states) that table searches may still settle in this step, and the time they must stop by.
  std::optional<uint64_t> work_left;
  std::optional<std::chrono::steady_clock::time_point> build_until;
  uint32_t work_tick = 0;  // the clock is read once every few hundred cells
  // Per cell, made on first use: bit 1, a package there can be pushed onto the hub cell; bit 2, a
  // package on the hub can be pushed there. The hub's strongly connected part holds most of an open map.
  std::vector<uint8_t> hub_reach;
  // When each walking (cell * 2) and side (cell * 2 + 1) table was last asked for, by a count of asks.
  std::unordered_map<int64_t, uint64_t> last_use;
  uint64_t uses = 0;
  std::vector<uint32_t> reach_stamp;  // per cell: the reachability search that last saw it
  uint32_t reach_now = 0;
};

const DistanceTable& walk_table(DistanceTables& tables, int32_t target);
const DistanceTable& push_table(DistanceTables& tables, int32_t goal);

// The walking table to `target` if it is built or the step's allowance lets it be built now, else
// none: a caller then ranks by a cheaper estimate, and a later step builds the table.
const DistanceTable* walk_table_if_allowed(DistanceTables& tables, int32_t target);

// Whether the step's allowance lets one more table be built now; takes it from the allowance.
bool take_build(DistanceTables& tables);

// Whether the step's allowance lets a search settle one more cell; takes it. Once the clock has
// passed, nothing more is allowed in this step.
bool take_work(DistanceTables& tables);

// Whether a new table may be started: fewer than OPEN_BUILDS are under way and the allowance lets it.
bool may_start_build(DistanceTables& tables);

// Goes on with the walking table under way to `target` while the allowance lasts: the table once
// finished (then kept in `walk`), else none.
const DistanceTable* grow_walk(DistanceTables& tables, int32_t target);

// The pushes that bring a package from `from` to `to` in the relaxation, or
// none when no pushes can; stops as soon as `from` is reached, keeps no table.
std::optional<int32_t> push_length(DistanceTables& tables, int32_t from, int32_t to);

// Whether pushes can bring a package from `from` to `to` in the relaxation (push_length has a value),
// without counting them: through the hub when both sides meet it, else by a search that stays off
// the hub's part of the map, which is small.
bool push_reachable(DistanceTables& tables, int32_t from, int32_t to);

// Notes that the walking (or, with `sides`, the side) table of `cell` was asked for now.
void note_use(DistanceTables& tables, int32_t cell, bool sides);

// The bytes the finished walking, side and push tables hold.
uint64_t table_bytes(const DistanceTables& tables);

// When the walking and side tables hold more than `most` bytes, drops those asked for least
// recently until they hold at most three quarters of it: a robot whose table went ranks by an
// estimate until it is built again.
void evict_tables(DistanceTables& tables, uint64_t most);

// Drops the tables whose cells `keep` (per cell flags) does not name.
void release_unused(DistanceTables& tables, const std::vector<uint8_t>& keep);
