/*
 * Searches states out of a heap until one is accepted, then follows parent links back to build the
 * path. reference_solve sorts the constraints into lookup sets, and successors turns a popped
 * state into the states one step later that the map and those sets allow. Time is part of a state,
 * so waiting leads to a new state like any move. Equal priorities leave in insertion order, so the
 * order of the actions decides which of several shortest paths comes out.
 */
#include "reference_planner.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <queue>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

struct State {
  int32_t time;
  Cell robot;
  Cell package;  // the robot's cell for a robot without a package
  friend bool operator==(const State&, const State&) = default;
};

struct StateHash {
  size_t operator()(const State& s) const {
    size_t h = std::hash<int64_t>{}(s.time);
    for (int32_t v : {s.robot.row, s.robot.column, s.package.row, s.package.column})
      h = h * 1000003u ^ std::hash<int32_t>{}(v);
    return h;
  }
};

struct Entry {
  int64_t priority;
  // Differs for every push, so no two entries tie and the pop order is fixed.
  int64_t seq;
  State state;
};

// std::priority_queue puts the largest first; "larger" here means later.
struct Later {
  bool operator()(const Entry& a, const Entry& b) const {
    return std::tie(a.priority, a.seq) > std::tie(b.priority, b.seq);
  }
};

struct Constraints {
  std::set<std::tuple<int32_t, int32_t, int32_t>> vertex;
  std::set<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>> edge;
  bool vertex_forbidden(int32_t t, Cell c) const { return vertex.count({t, c.row, c.column}) != 0; }
  // Directed: an entry from a to b does not bind the move from b to a.
  bool edge_forbidden(int32_t t, Cell a, Cell b) const {
    return edge.count({t, a.row, a.column, b.row, b.column}) != 0;
  }
};

// Wait, up, down, left, right. Another order would pick other paths of equal length and break the
// tests' expected ones.
const int DR[5] = {0, -1, 1, 0, 0};
const int DC[5] = {0, 0, 0, -1, 1};

// The cell one action away, when it lies on the map (computed in 64 bits: the start may sit at the int32 edge).
std::optional<Cell> moved(const CellMap& map, Cell c, int action) {
  const int64_t r = static_cast<int64_t>(c.row) + DR[action];
  const int64_t col = static_cast<int64_t>(c.column) + DC[action];
  if (r < 0 || r >= map.height || col < 0 || col >= map.width) return std::nullopt;
  return Cell{static_cast<int32_t>(r), static_cast<int32_t>(col)};
}

// Widened before subtracting, as rows at both ends of int32 lie 4294967295 apart.
int64_t manhattan(Cell a, Cell b) {
  return std::llabs(static_cast<int64_t>(a.row) - b.row) + std::llabs(static_cast<int64_t>(a.column) - b.column);
}

std::vector<State> successors(const CellMap& map, const Constraints& cons, const State& s, bool push_mode) {
  std::vector<State> out;
  const int32_t t = s.time + 1;
  for (int action = 0; action < 5; ++action) {
    // Waiting does not look at the map, so a robot that starts off it or on a blocked cell can
    // stay there.
    if (action == 0) {
      if (cons.vertex_forbidden(t, s.robot)) continue;
      if (push_mode && cons.vertex_forbidden(t, s.package)) continue;
      out.push_back({t, s.robot, push_mode ? s.package : s.robot});
      continue;
    }
    const std::optional<Cell> n = moved(map, s.robot, action);
    if (!n || !is_free(map, *n)) continue;
    if (!push_mode) {
      if (cons.vertex_forbidden(t, *n) || cons.edge_forbidden(t, s.robot, *n)) continue;
      out.push_back({t, *n, *n});
      continue;
    }
    // The package stays put, so its cell must be allowed at t as well. A robot standing on its
    // package also comes here, since every move takes it off.
    if (*n != s.package) {
      if (cons.vertex_forbidden(t, *n) || cons.vertex_forbidden(t, s.package) || cons.edge_forbidden(t, s.robot, *n))
        continue;
      out.push_back({t, *n, s.package});
      continue;
    }
    const std::optional<Cell> q = moved(map, s.package, action);
    if (!q || !is_free(map, *q)) continue;
    if (cons.vertex_forbidden(t, *n) || cons.vertex_forbidden(t, *q) || cons.edge_forbidden(t, s.robot, *n) ||
        cons.edge_forbidden(t, s.package, *q))
      continue;
    out.push_back({t, *n, *q});
  }
  return out;
}

}  // namespace

std::optional<Path> reference_solve(const CellMap& map, Cell start, std::optional<Cell> package, Cell goal,
                                    std::span<const Constraint> constraints) {
  Constraints cons;
  int32_t last_time = 0;
  for (const Constraint& c : constraints) {
    if (c.kind == ConstraintKind::Vertex) cons.vertex.insert({c.time, c.cell.row, c.cell.column});
    else cons.edge.insert({c.time, c.cell.row, c.cell.column, c.to.row, c.to.column});
    last_time = std::max(last_time, c.time);
  }
  const bool push_mode = package.has_value();
  // Waiting makes new states without end, so a push search needs a limit. A 1x4 map gives 24:
  // arrival at 24 counts, a state at 25 is dropped.
  const int64_t horizon = 6 * static_cast<int64_t>(map.height) * map.width;
  auto priority = [&](const State& s) -> int64_t {
    if (!push_mode) return s.time;
    // A robot beside its package still counts 1, on the goal too, so the sum is at most one too
    // high everywhere and the shortest path is still accepted first.
    return s.time + manhattan(s.robot, s.package) + manhattan(s.package, goal);
  };

  std::unordered_map<State, int32_t, StateHash> best;
  std::unordered_map<State, std::optional<State>, StateHash> parent;
  std::priority_queue<Entry, std::vector<Entry>, Later> open;
  const State first{0, start, push_mode ? *package : start};
  best[first] = 0;
  parent[first] = std::nullopt;
  open.push({priority(first), 0, first});
  int64_t seq = 1;
  while (!open.empty()) {
    const State s = open.top().state;
    open.pop();
    if (push_mode && s.time > horizon) continue;
    const bool accepted = push_mode ? s.package == goal : s.time >= last_time;
    if (accepted) {
      Path path;
      std::optional<State> at = s;
      while (at) {
        path.push_back({at->robot, at->package});
        at = parent.at(*at);
      }
      std::reverse(path.begin(), path.end());
      return path;
    }
    for (const State& n : successors(map, cons, s, push_mode)) {
      const auto known = best.find(n);
      // The stored value equals the state's own time, so a known state is never replaced and its
      // first parent stays.
      if (known != best.end() && s.time + 1 >= known->second) continue;
      best[n] = s.time + 1;
      open.push({priority(n), seq++, n});
      parent[n] = s;
    }
  }
  return std::nullopt;
}
