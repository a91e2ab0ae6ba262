// Distances on the static map that guide the window searches: walking
// distances to a cell and push distances of a package to a cell (the pushes
// a package needs when its robot may always stand behind it: a relaxation,
// so a cell it calls unreachable truly is), both counting only the pushes
// that `lanes` allows. Tables are built when first asked
// for and kept until released; a distance too long for 16 bits counts as TOO_FAR.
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

struct DistanceTables {
  const CompetitionMap* map = nullptr;
  LaneRule lanes;                                   // the pushes every table counts (lane_rule.h)
  std::vector<uint8_t> turn_cost;                   // per cell, beyond the walk round (lane_rule.h); empty: 0
  std::unordered_map<int32_t, DistanceTable> walk;  // by target cell
  std::unordered_map<int32_t, DistanceTable> push;  // by goal cell of the package
  std::unordered_map<int32_t, DistanceTable> side;  // by goal cell: 4 per cell, side_distances.h
  std::vector<uint16_t> around;                     // 16 per cell, side_distances.h
  std::vector<int32_t> queue;                       // the breadth-first searches' scratch
  std::vector<uint32_t> stamp;                      // per cell: the local search that last saw it
  std::vector<uint16_t> depth;                      // per cell: its depth in that search
  uint32_t stamp_now = 0;
  // What the one-step ranking may still build in this step: new tables past it wait for a later step.
  std::optional<uint64_t> builds_left;
  std::optional<std::chrono::steady_clock::time_point> build_until;
};

const DistanceTable& walk_table(DistanceTables& tables, int32_t target);
const DistanceTable& push_table(DistanceTables& tables, int32_t goal);

// The walking table to `target` if it is built or the step's allowance lets it be built now, else
// none: a caller then ranks by a cheaper estimate, and a later step builds the table.
const DistanceTable* walk_table_if_allowed(DistanceTables& tables, int32_t target);

// Whether the step's allowance lets one more table be built now; takes it from the allowance.
bool take_build(DistanceTables& tables);

// The pushes that bring a package from `from` to `to` in the relaxation, or
// none when no pushes can; stops as soon as `from` is reached, keeps no table.
std::optional<int32_t> push_length(DistanceTables& tables, int32_t from, int32_t to);

// Drops the tables whose cells `keep` (per cell flags) does not name.
void release_unused(DistanceTables& tables, const std::vector<uint8_t>& keep);
