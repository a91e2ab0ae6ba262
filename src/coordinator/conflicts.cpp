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

namespace {

// Lays out every robot's timeline; returns the longest path's length.
int32_t lay_out(std::span<const Path* const> paths, ConflictScratch& scratch) {
  auto& timelines = scratch.timelines;
  timelines.clear();
  int32_t longest = 0;
  for (const Path* path : paths) {
    const auto length = static_cast<int32_t>(path->size());
    timelines.push_back({path->data(), length - 1});
    longest = std::max(longest, length);
  }
  return longest;
}

// The scan from step `first` on; the steps before it hold no collision, so
// the swaps ending at `first` are not looked for.
std::optional<Conflict> scan_from(const CellMap& map, ConflictScratch& scratch, int32_t longest, int32_t first) {
  const auto& timelines = scratch.timelines;
  const auto robots = static_cast<AgentId>(timelines.size());
  fit_owners(scratch.previous, map, timelines.size(), scratch.dense_most_cells);
  fit_owners(scratch.current, map, timelines.size(), scratch.dense_most_cells);
  // The scan would run HORIZON_SLACK steps past the longest path, but from the
  // step `longest` - 1 on every robot stands still: those steps repeat its
  // cells (no new vertex collision) and move nothing (no swap), so the scan
  // can end there.
  for (int32_t t = first; t < longest; ++t) {
    CellOwners& current = scratch.current;
    next_generation(current);
    for (AgentId a = 0; a < robots; ++a) {
      const Step& step = at(timelines[static_cast<size_t>(a)], t);
      for (const Cell cell : {step.robot_cell, step.package_cell}) {
        const AgentId holder = claim(current, cell, a);
        if (holder != a) return Conflict{ConflictKind::Vertex, holder, a, t, cell, {}, {}};
      }
    }
    if (t > first) {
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

bool shares_cell(const Step& a, const Step& b) {
  return a.robot_cell == b.robot_cell || a.robot_cell == b.package_cell || a.package_cell == b.robot_cell ||
         a.package_cell == b.package_cell;
}

// Whether robot `changed` shares a cell with another robot at step t, or swaps one with it between t - 1 and t.
bool collides_at(const ConflictScratch& scratch, AgentId changed, int32_t t) {
  const auto& timelines = scratch.timelines;
  const auto& mine = timelines[static_cast<size_t>(changed)];
  const Step& now = at(mine, t);
  for (size_t b = 0; b < timelines.size(); ++b)
    if (b != static_cast<size_t>(changed) && shares_cell(now, at(timelines[b], t))) return true;
  if (t == 0) return false;
  const Step& before = at(mine, t - 1);
  for (const auto& [p, c] :
       {std::pair{before.robot_cell, now.robot_cell}, std::pair{before.package_cell, now.package_cell}}) {
    if (p == c) continue;
    for (size_t b = 0; b < timelines.size(); ++b)
      if (b != static_cast<size_t>(changed) && moves_between(at(timelines[b], t - 1), at(timelines[b], t), c, p))
        return true;
  }
  return false;
}

}  // namespace

std::optional<Conflict> find_first_conflict(std::span<const Path* const> paths, const CellMap& map,
                                            ConflictScratch& scratch) {
  // A robot's own two cells never collide with each other, so one robot alone has no conflict.
  if (paths.size() < 2) return std::nullopt;
  const int32_t longest = lay_out(paths, scratch);
  return scan_from(map, scratch, longest, 0);
}

std::optional<Conflict> find_first_conflict_after_change(std::span<const Path* const> paths, const CellMap& map,
                                                         ConflictScratch& scratch, AgentId changed,
                                                         int32_t clean_before) {
  if (paths.size() < 2) return std::nullopt;
  const int32_t longest = lay_out(paths, scratch);
  // Before `clean_before` only the changed robot can collide: the step where
  // it first does is scanned whole, from the step before it, which is clean.
  const int32_t quick_end = std::min(clean_before, longest);
  for (int32_t t = 0; t < quick_end; ++t)
    if (collides_at(scratch, changed, t)) return scan_from(map, scratch, longest, std::max(0, t - 1));
  return scan_from(map, scratch, longest, std::max(0, quick_end - 1));
}

std::optional<Conflict> find_first_conflict(const std::vector<Path>& paths, const CellMap& map) {
  std::vector<const Path*> views;
  views.reserve(paths.size());
  for (const Path& path : paths) views.push_back(&path);
  ConflictScratch scratch;
  return find_first_conflict(views, map, scratch);
}
