// A plain conflict detector for checking the fast one: it extends every path
// to the full horizon and walks the steps in order, keeping the claims of one
// step in hash maps. At each step, robots in ascending number, it looks first
// for a cell that two robots claim (each by its own cell or its package's),
// then for two moves that swap cells, and returns the first it finds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "coordinator/conflicts.h"

namespace reference {

inline uint64_t cell_key(Cell cell) {
  return static_cast<uint64_t>(static_cast<uint32_t>(cell.row)) << 32 | static_cast<uint32_t>(cell.column);
}

struct MoveKey {
  uint64_t from;
  uint64_t to;
  friend bool operator==(const MoveKey&, const MoveKey&) = default;
};

struct MoveKeyHash {
  size_t operator()(const MoveKey& key) const {
    return std::hash<uint64_t>()(key.from) ^ (std::hash<uint64_t>()(key.to) * 31);
  }
};

inline std::optional<Conflict> find_first_conflict(const std::vector<Path>& paths) {
  int32_t longest = 0;
  for (const Path& path : paths) longest = std::max(longest, static_cast<int32_t>(path.size()));
  const int32_t horizon = longest + HORIZON_SLACK;

  std::vector<Path> timelines;
  for (const Path& path : paths) {
    Path timeline = path;
    while (static_cast<int32_t>(timeline.size()) < horizon) timeline.push_back(path.back());
    timelines.push_back(timeline);
  }
  const auto robots = static_cast<AgentId>(paths.size());

  for (int32_t t = 0; t < horizon; ++t) {
    std::unordered_map<uint64_t, AgentId> occupied;
    for (AgentId a = 0; a < robots; ++a) {
      const Step& step = timelines[static_cast<size_t>(a)][static_cast<size_t>(t)];
      for (const Cell cell : {step.robot_cell, step.package_cell}) {
        const auto found = occupied.find(cell_key(cell));
        if (found != occupied.end() && found->second != a)
          return Conflict{ConflictKind::Vertex, found->second, a, t, cell, {}, {}};
        occupied[cell_key(cell)] = a;
      }
    }
    if (t == 0) continue;
    std::unordered_map<MoveKey, AgentId, MoveKeyHash> moved;
    for (AgentId a = 0; a < robots; ++a) {
      const Step& before = timelines[static_cast<size_t>(a)][static_cast<size_t>(t - 1)];
      const Step& after = timelines[static_cast<size_t>(a)][static_cast<size_t>(t)];
      const Move roles[] = {{before.robot_cell, after.robot_cell}, {before.package_cell, after.package_cell}};
      for (const Move& move : roles) {
        if (move.from == move.to) continue;
        const auto found = moved.find({cell_key(move.to), cell_key(move.from)});
        if (found != moved.end() && found->second != a)
          return Conflict{ConflictKind::Edge, found->second, a, t, {}, {move.to, move.from}, move};
        moved[{cell_key(move.from), cell_key(move.to)}] = a;
      }
    }
  }
  return std::nullopt;
}

}  // namespace reference
