#include "coordinator/conflicts.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

constexpr AgentId NO_OWNER = -1;

void fit_owners(CellOwners& owners, const CellMap& map, size_t robots, size_t dense_most_cells) {
  const size_t cells = static_cast<size_t>(map.height) * static_cast<size_t>(map.width);
  const bool on_dense = cells <= dense_most_cells;
  const int32_t height = on_dense ? map.height : 0;
  const int32_t width = on_dense ? map.width : 0;
  if (owners.height != height || owners.width != width) {
    owners.height = height;
    owners.width = width;
    owners.dense.assign(static_cast<size_t>(height) * static_cast<size_t>(width), {});
  }
  // Two cells per robot per step; at most half full keeps the probes short.
  const size_t wanted = std::bit_ceil(std::max<size_t>(robots * 4, 8));
  if (owners.far.size() < wanted) owners.far.assign(wanted, {});
}

// Forgets every claim at once: a slot counts only when it carries the current stamp.
void next_generation(CellOwners& owners) {
  if (++owners.stamp != 0) return;
  std::fill(owners.dense.begin(), owners.dense.end(), CellOwners::Slot{});
  std::fill(owners.far.begin(), owners.far.end(), CellOwners::FarSlot{});
  owners.stamp = 1;
}

// The dense slot index of a cell on the map; nothing for a cell off it (or off the empty dense array of a big map).
std::optional<size_t> dense_index(const CellOwners& owners, Cell cell) {
  if (cell.row < 0 || cell.row >= owners.height || cell.column < 0 || cell.column >= owners.width) return std::nullopt;
  return static_cast<size_t>(cell.row) * static_cast<size_t>(owners.width) + static_cast<size_t>(cell.column);
}

size_t far_start(const CellOwners& owners, Cell cell) {
  const uint64_t mixed =
      (static_cast<uint64_t>(static_cast<uint32_t>(cell.row)) << 32 | static_cast<uint32_t>(cell.column)) *
      0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(mixed >> 32) & (owners.far.size() - 1);
}

// Returns the robot already holding `cell` at this step, or records `robot`
// as its holder and returns `robot`.
AgentId claim(CellOwners& owners, Cell cell, AgentId robot) {
  if (const auto index = dense_index(owners, cell)) {
    CellOwners::Slot& slot = owners.dense[*index];
    if (slot.stamp == owners.stamp) return slot.owner;
    slot = {owners.stamp, robot};
    return robot;
  }
  const size_t mask = owners.far.size() - 1;
  for (size_t i = far_start(owners, cell);; i = (i + 1) & mask) {
    CellOwners::FarSlot& slot = owners.far[i];
    if (slot.stamp != owners.stamp) {
      slot = {owners.stamp, robot, cell};
      return robot;
    }
    if (slot.cell == cell) return slot.owner;
  }
}

AgentId owner_of(const CellOwners& owners, Cell cell) {
  if (const auto index = dense_index(owners, cell)) {
    const CellOwners::Slot& slot = owners.dense[*index];
    return slot.stamp == owners.stamp ? slot.owner : NO_OWNER;
  }
  const size_t mask = owners.far.size() - 1;
  for (size_t i = far_start(owners, cell);; i = (i + 1) & mask) {
    const CellOwners::FarSlot& slot = owners.far[i];
    if (slot.stamp != owners.stamp) return NO_OWNER;
    if (slot.cell == cell) return slot.owner;
  }
}

// A finished robot stays on its last step.
const Step& at(const ConflictScratch::Timeline& timeline, int32_t t) {
  return timeline.steps[t < timeline.last ? t : timeline.last];
}

bool moves_between(const Step& before, const Step& after, Cell from, Cell to) {
  return (before.robot_cell == from && after.robot_cell == to) ||
         (before.package_cell == from && after.package_cell == to);
}

}  // namespace

std::optional<Conflict> find_first_conflict(std::span<const Path* const> paths, const CellMap& map,
                                            ConflictScratch& scratch) {
  // A robot's own two cells never collide with each other, so one robot alone has no conflict.
  if (paths.size() < 2) return std::nullopt;

  auto& timelines = scratch.timelines;
  timelines.clear();
  int32_t longest = 0;
  for (const Path* path : paths) {
    const auto length = static_cast<int32_t>(path->size());
    timelines.push_back({path->data(), length - 1});
    longest = std::max(longest, length);
  }
  fit_owners(scratch.previous, map, paths.size(), scratch.dense_most_cells);
  fit_owners(scratch.current, map, paths.size(), scratch.dense_most_cells);

  const auto robots = static_cast<AgentId>(paths.size());
  // The scan would run HORIZON_SLACK steps past the longest path, but from the
  // step `longest` - 1 on every robot stands still: those steps repeat its
  // cells (no new vertex collision) and move nothing (no swap), so the scan
  // can end there.
  for (int32_t t = 0; t < longest; ++t) {
    CellOwners& current = scratch.current;
    next_generation(current);
    for (AgentId a = 0; a < robots; ++a) {
      const Step& step = at(timelines[static_cast<size_t>(a)], t);
      for (const Cell cell : {step.robot_cell, step.package_cell}) {
        const AgentId holder = claim(current, cell, a);
        if (holder != a) return Conflict{ConflictKind::Vertex, holder, a, t, cell, {}, {}};
      }
    }
    if (t >= 1) {
      // The vertex pass of step t - 1 found no shared cell, so each cell of
      // that step has exactly one holder: the only robot that can have moved
      // out of c is the holder of c at t - 1. A swap is reported at the first
      // robot whose move meets the reverse move of a robot scanned before it.
      const CellOwners& previous = scratch.previous;
      for (AgentId a = 0; a < robots; ++a) {
        const Step& before = at(timelines[static_cast<size_t>(a)], t - 1);
        const Step& after = at(timelines[static_cast<size_t>(a)], t);
        for (const auto& [p, c] :
             {std::pair{before.robot_cell, after.robot_cell}, std::pair{before.package_cell, after.package_cell}}) {
          if (p == c) continue;
          const AgentId b = owner_of(previous, c);
          if (b == NO_OWNER || b >= a) continue;
          const auto& other = timelines[static_cast<size_t>(b)];
          if (moves_between(at(other, t - 1), at(other, t), c, p))
            return Conflict{ConflictKind::Edge, b, a, t, {}, {c, p}, {p, c}};
        }
      }
    }
    std::swap(scratch.previous, scratch.current);
  }
  return std::nullopt;
}

std::optional<Conflict> find_first_conflict(const std::vector<Path>& paths, const CellMap& map) {
  std::vector<const Path*> views;
  views.reserve(paths.size());
  for (const Path& path : paths) views.push_back(&path);
  ConflictScratch scratch;
  return find_first_conflict(views, map, scratch);
}
