// Why the split keeps every plan without conflicts. Number the corridor
// e1 = 0, the chain 1 .. k-1, e2 = k. Say robot a has a body on e2 at some
// time up to T1 = min(L'a(e2) - 1, Lb(e1) + k), and robot b one on e1 at some
// time up to T2 = min(L'b(e1) - 1, La(e2) + k), where L is the earliest time
// any body of the robot can stand there and L' the earliest that does not
// step there from the chain. Let xa be a's first time on e2 and A the body on
// it then. As xa < L'a(e2), A stepped onto e2 from the chain, where it has
// been since its last time sa on e1, with xa - sa >= k, or since the start.
// The same holds for b's body B, from e2 at sb to e1 at xb; at most one of
// the two robots has a body starting in the chain. If A is through before B
// enters (xa < sb), then xb >= xa + 1 + k > La(e2) + k >= T2; if B is through
// before A enters, xa > T1 in the same way (and a body that starts in the
// chain never enters it). Otherwise the two crossings overlap in time, the
// later of them begun at its end of the corridor; there A's place minus B's
// starts at or below 0 and ends at or above 0, changing by at most 2 a step,
// so the two bodies share a cell or swap cells: a conflict.
#include "optimal/corridor.h"

#include <algorithm>
#include <limits>

namespace {

int32_t degree(const OptimalGrid& grid, int32_t cell) {
  int32_t count = 0;
  for (const int32_t next : grid.next[static_cast<size_t>(cell)]) count += next != OPTIMAL_NO_CELL ? 1 : 0;
  return count;
}

int32_t body_cell(const OptimalPath& path, size_t time, int32_t body) {
  const OptimalStep& step = path[std::min(time, path.size() - 1)];
  return body == 0 ? step.robot : step.package;
}

}  // namespace

std::optional<Corridor> corridor_through(const OptimalGrid& grid, int32_t cell) {
  if (cell == OPTIMAL_NO_CELL || degree(grid, cell) != 2) return std::nullopt;
  std::array<std::vector<int32_t>, 2> sides;
  std::array<int32_t, 2> ends = {OPTIMAL_NO_CELL, OPTIMAL_NO_CELL};
  int32_t side = 0;
  for (const int32_t first : grid.next[static_cast<size_t>(cell)]) {
    if (first == OPTIMAL_NO_CELL) continue;
    int32_t before = cell, at = first;
    while (degree(grid, at) == 2) {
      if (at == cell) return std::nullopt;  // a ring of chain cells
      sides[static_cast<size_t>(side)].push_back(at);
      int32_t ahead = OPTIMAL_NO_CELL;
      for (const int32_t next : grid.next[static_cast<size_t>(at)])
        if (next != OPTIMAL_NO_CELL && next != before) ahead = next;
      before = at;
      at = ahead;
    }
    ends[static_cast<size_t>(side)] = at;
    ++side;
  }
  if (ends[0] == ends[1]) return std::nullopt;
  Corridor corridor;
  corridor.ends = ends;
  corridor.chain.assign(sides[0].rbegin(), sides[0].rend());
  corridor.chain.push_back(cell);
  corridor.chain.insert(corridor.chain.end(), sides[1].begin(), sides[1].end());
  return corridor;
}

int32_t earliest_arrival(ArrivalTables& tables, const OptimalGrid& grid, const OptimalJob& job, int32_t cell,
                         int32_t barred, int32_t most_time, int32_t most_cells) {
  const int32_t cells = grid.cells();
  if (cells > most_cells) return 0;
  const uint64_t key = static_cast<uint64_t>(job.start) << 44 | static_cast<uint64_t>(cell) << 22 |
                       static_cast<uint64_t>(barred + 1);
  const auto found = tables.known.find(key);
  if (found != tables.known.end() && (found->second.exact || found->second.time >= most_time))
    return found->second.time;
  const bool pushes = job.estimate != nullptr;
  const OptimalStep start{job.start, pushes ? job.package : job.start};
  if (start.robot == cell || start.package == cell) {
    tables.known[key] = {0, true};
    return 0;
  }
  const auto states = static_cast<size_t>(cells) * static_cast<size_t>(cells);
  if (tables.stamp.size() != states || tables.search == std::numeric_limits<uint32_t>::max()) {
    tables.stamp.assign(states, 0);
    tables.search = 0;
  }
  const uint32_t now = ++tables.search;
  auto index = [cells](int32_t at_robot, int32_t at_package) {
    return static_cast<size_t>(at_package) * static_cast<size_t>(cells) + static_cast<size_t>(at_robot);
  };
  tables.level.assign(1, static_cast<int32_t>(index(start.robot, start.package)));
  tables.stamp[index(start.robot, start.package)] = now;
  const ConstraintTable none;
  std::array<RobotMove, 5> moves;
  for (int32_t time = 0; time < most_time && !tables.level.empty(); ++time) {
    tables.next_level.clear();
    for (const int32_t state : tables.level) {
      const OptimalStep at{state % cells, state / cells};
      const int32_t count = robot_moves(grid, job, none, time, at, moves);
      for (int32_t k = 0; k < count; ++k) {
        const RobotMove& move = moves[static_cast<size_t>(k)];
        const bool robot_there = move.robot == cell && at.robot != cell;
        const bool package_there = pushes && move.package == cell && at.package != cell;
        if (robot_there || package_there) {
          if ((robot_there && at.robot == barred) || (package_there && at.package == barred)) continue;
          tables.known[key] = {time + 1, true};
          return time + 1;
        }
        if (job_estimate(grid, job, move.robot, move.package) == OPTIMAL_UNREACHABLE) continue;
        const size_t next = index(move.robot, pushes ? move.package : move.robot);
        if (tables.stamp[next] == now) continue;
        tables.stamp[next] = now;
        tables.next_level.push_back(static_cast<int32_t>(next));
      }
    }
    std::swap(tables.level, tables.next_level);
  }
  // Never there at all, or not by `most_time`: either way no earlier.
  const bool never = tables.level.empty();
  const int32_t bound = never ? OPTIMAL_MOST_TIME : most_time;
  tables.known[key] = {bound, never};
  return bound;
}

std::optional<std::array<OptimalConstraint, 2>> corridor_split(ArrivalTables& tables, const OptimalGrid& grid,
                                                               const std::vector<OptimalJob>& jobs,
                                                               const std::array<const OptimalPath*, 2>& paths,
                                                               std::array<int32_t, 2> robots, int32_t time,
                                                               bool edge, int32_t cell, int32_t other) {
  std::optional<Corridor> corridor = corridor_through(grid, cell);
  if (!corridor && edge) corridor = corridor_through(grid, other);
  if (!corridor) return std::nullopt;
  auto in_chain = [&corridor](int32_t at) {
    return std::find(corridor->chain.begin(), corridor->chain.end(), at) != corridor->chain.end();
  };
  // Each robot's body in the conflict, the end it leaves the corridor by, and when.
  std::array<int32_t, 2> far = {OPTIMAL_NO_CELL, OPTIMAL_NO_CELL};
  std::array<int32_t, 2> leaves = {0, 0};
  int32_t inside = 0;
  for (size_t side = 0; side < 2; ++side) {
    const OptimalJob& job = jobs[static_cast<size_t>(robots[side])];
    if (in_chain(job.start) || (job.estimate && in_chain(job.package))) ++inside;
  }
  // Two robots that both start in the chain need not cross at all.
  if (inside == 2) return std::nullopt;
  for (size_t side = 0; side < 2; ++side) {
    const OptimalPath& path = *paths[side];
    // vertex: the body on the cell; edge: the first robot's body enters `other`, the second's `cell`
    const int32_t there = !edge ? cell : side == 0 ? other : cell;
    int32_t body = -1;
    for (int32_t candidate = 0; candidate < 2; ++candidate)
      if (body_cell(path, static_cast<size_t>(time), candidate) == there) body = candidate;
    if (body < 0) return std::nullopt;
    for (size_t at = static_cast<size_t>(time); at < path.size(); ++at) {
      const int32_t now = body_cell(path, at, body);
      if (now == corridor->ends[0] || now == corridor->ends[1]) {
        far[side] = now;
        leaves[side] = static_cast<int32_t>(at);
        break;
      }
      if (!in_chain(now)) return std::nullopt;
    }
    if (far[side] == OPTIMAL_NO_CELL) return std::nullopt;
  }
  if (far[0] == far[1]) return std::nullopt;
  const auto steps = static_cast<int32_t>(corridor->chain.size()) + 1;
  // The chain cell beside each far end, the step from which L' does not count.
  auto beside = [&corridor](int32_t end) {
    return end == corridor->ends[0] ? corridor->chain.front() : corridor->chain.back();
  };
  std::array<int32_t, 2> early{}, until{};
  for (size_t side = 0; side < 2; ++side)
    early[side] =
        earliest_arrival(tables, grid, jobs[static_cast<size_t>(robots[side])], far[side], OPTIMAL_NO_CELL, leaves[side]);
  for (size_t side = 0; side < 2; ++side) {
    const int32_t across = early[1 - side] + steps;
    const int32_t round = earliest_arrival(tables, grid, jobs[static_cast<size_t>(robots[side])], far[side],
                                           beside(far[side]), across + 1);
    until[side] = std::min({round - 1, across, OPTIMAL_MOST_TIME});
    // Each child must lose its robot's current path, or it would split the same way again.
    if (leaves[side] > until[side]) return std::nullopt;
  }
  std::array<OptimalConstraint, 2> split;
  for (size_t side = 0; side < 2; ++side) {
    split[side].robot = robots[side];
    split[side].time = 0;
    split[side].cell = far[side];
    split[side].span = ConstraintSpan::Range;
    split[side].until = until[side];
  }
  return split;
}
