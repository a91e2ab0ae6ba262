#include "improve/pair_bound.h"

#include <algorithm>
#include <array>
#include <queue>
#include <vector>

#include "fleet/fleet_problem.h"
#include "fleet/path_table.h"
#include "fleet/reservations.h"
#include "fleet/timed_search.h"
#include "improve/group_bound.h"

namespace {

// A robot's own search alone gives up after this many expansions (as the
// simple bound's does) and then counts with its push distance instead.
constexpr uint64_t ALONE_CAP = uint64_t{1} << 20;
// One pair's search: nodes taken from its open list, and expansions of each
// robot's search under the node's constraints.
constexpr size_t PAIR_NODES = 24;
constexpr uint64_t PAIR_SEARCH_CAP = uint64_t{1} << 14;

struct VertexConstraint {
  int32_t time;
  int32_t cell;
};

struct PairNode {
  uint64_t lengths = 0;  // of both paths
  uint64_t order = 0;    // creation number: ties go to the older node
  std::array<std::vector<VertexConstraint>, 2> constraints;
  std::array<IndexPath, 2> paths;
  bool splittable = true;  // false when a path is only a placeholder whose search gave up
};

struct NodeWorse {
  bool operator()(const PairNode& a, const PairNode& b) const {
    return a.lengths != b.lengths ? a.lengths > b.lengths : a.order > b.order;
  }
};

IndexStep step_at(const IndexPath& path, int32_t time) {
  return path[std::min(static_cast<size_t>(time), path.size() - 1)];
}

// The first step at which the two paths share a cell, with that cell; a
// robot stays on its last cells once its path ends.
std::optional<VertexConstraint> first_shared_cell(const IndexPath& a, const IndexPath& b) {
  const auto horizon = static_cast<int32_t>(std::max(a.size(), b.size()));
  for (int32_t time = 0; time < horizon; ++time) {
    const IndexStep x = step_at(a, time), y = step_at(b, time);
    for (const int32_t cell : {x.robot, x.package})
      if (cell == y.robot || cell == y.package) return VertexConstraint{time, cell};
  }
  return std::nullopt;
}

struct PairSearch {
  const FleetProblem& problem;
  Reservations& constraints;  // empty between calls
  TimedScratch& scratch;
  const Halt& halt;

  // The robot's shortest path under its vertex constraints, each held by a number of its own.
  TimedResult plan(AgentId robot, const std::vector<VertexConstraint>& kept) {
    AgentId holder = static_cast<AgentId>(problem.jobs.size());
    for (const VertexConstraint& constraint : kept)
      reserve_step(constraints, holder++, constraint.time, constraint.cell);
    const TimedResult found = timed_search(problem.grid, problem.jobs[static_cast<size_t>(robot)], constraints,
                                           SearchLimits{.expansions = PAIR_SEARCH_CAP, .halt = halt}, scratch);
    for (const VertexConstraint& constraint : kept) release_step(constraints, constraint.time, constraint.cell);
    constraints.latest_claim = -1;
    return found;
  }

  // A lower bound on the two robots' lengths together, starting from their own shortest paths.
  uint64_t bound(std::array<AgentId, 2> robots, std::array<IndexPath, 2> alone) {
    std::priority_queue<PairNode, std::vector<PairNode>, NodeWorse> open;
    uint64_t made = 0;
    PairNode root;
    root.lengths = alone[0].size() + alone[1].size();
    root.order = made++;
    root.paths = std::move(alone);
    const uint64_t least = root.lengths;
    open.push(std::move(root));
    for (size_t taken = 0; taken < PAIR_NODES && !open.empty(); ++taken) {
      PairNode node = open.top();
      open.pop();
      const auto shared = first_shared_cell(node.paths[0], node.paths[1]);
      // Only vertex collisions are split; a node left with swaps alone, or
      // one a search gave up under, stays the cheapest for good.
      if (!node.splittable || !shared) return node.lengths;
      for (size_t side = 0; side < 2; ++side) {
        PairNode child = node;
        child.constraints[side].push_back(*shared);
        const TimedResult found = plan(robots[side], child.constraints[side]);
        if (found.end == SearchEnd::Halted) return least;
        // No path at all under these constraints: no plan lies below this child.
        if (found.end == SearchEnd::Exhausted) continue;
        if (found.end == SearchEnd::Capped) {
          child.splittable = false;
        } else {
          child.lengths = node.lengths - node.paths[side].size() + found.path.size();
          child.paths[side] = found.path;
        }
        child.order = made++;
        open.push(std::move(child));
      }
      if (open.empty()) return node.lengths;
    }
    return open.empty() ? least : std::max(least, open.top().lengths);
  }
};

// The increases of a greedy matching over `gains` (largest first), leaving
// out the robots marked in `barred` or already in `counted`, which it marks.
// The pairs matched are appended to `proven`.
uint64_t match_pairs(const std::vector<CollidingPair>& gains, const std::vector<uint8_t>& barred,
                     std::vector<uint8_t>& counted, uint64_t& matched, std::vector<ProvenGroup>& proven) {
  uint64_t sum = 0;
  for (const CollidingPair& pair : gains) {
    const auto first = static_cast<size_t>(pair.first), second = static_cast<size_t>(pair.second);
    if (barred[first] || barred[second] || counted[first] || counted[second]) continue;
    counted[first] = counted[second] = 1;
    sum += pair.gain;
    ++matched;
    proven.push_back({{pair.first, pair.second}, pair.gain});
  }
  return sum;
}

}  // namespace

std::optional<PairBound> pair_lower_bound(const TaskList& tasks, const CellMap& map,
                                          std::optional<std::chrono::steady_clock::time_point> deadline,
                                          const std::atomic<bool>* stop) {
  const Halt halt{.deadline = deadline, .stop = stop};
  PairBound bound;
  if (tasks.empty()) return bound;
  const FleetProblem problem = build_fleet_problem(tasks, map, halt);
  if (problem.halted) return std::nullopt;
  const int32_t cells = grid_size(problem.grid);
  Reservations nobody = empty_reservations(cells);
  TimedScratch scratch;
  std::vector<IndexPath> alone(problem.jobs.size());
  // Robots whose package starts on its goal: their own path is their start
  // alone, yet another's path through their cells makes them push it off and
  // back, which only the optimal solver searches (the timed search has no
  // push distances for such a package).
  std::vector<uint8_t> resting(problem.jobs.size(), 0);
  for (size_t robot = 0; robot < problem.jobs.size(); ++robot) {
    const RobotJob& job = problem.jobs[robot];
    ++bound.lone;  // the start step
    if (job.package != FLEET_NO_CELL && job.package == job.goal) {
      alone[robot] = {IndexStep{job.start, job.package}};
      resting[robot] = 1;
      continue;
    }
    if (job.package != FLEET_NO_CELL && !job.distances) continue;
    int32_t pushes = 0;
    if (job.package != FLEET_NO_CELL) {
      pushes = pushes_to_goal(*job.distances, problem.grid, job.package);
      if (pushes == FLEET_UNREACHABLE) continue;
    }
    TimedResult found = timed_search(problem.grid, job, nobody, {.expansions = ALONE_CAP, .halt = halt}, scratch);
    if (halt.due()) return std::nullopt;
    if (found.end == SearchEnd::Found) {
      bound.lone += found.path.size() - 1;
      alone[robot] = std::move(found.path);
    } else if (job.package != FLEET_NO_CELL) {
      bound.lone +=
          static_cast<uint64_t>(pushes + std::max<int64_t>(0, manhattan(problem.grid, job.start, job.package) - 1));
    }
  }
  bound.pairs = bound.lone;
  // The robots whose own shortest paths collide, each pair once.
  PathTable table = empty_path_table(cells);
  for (size_t robot = 0; robot < alone.size(); ++robot)
    if (!alone[robot].empty()) add_path(table, static_cast<AgentId>(robot), alone[robot]);
  std::vector<std::pair<AgentId, AgentId>> pairs;
  std::vector<AgentId> met;
  for (size_t robot = 0; robot < alone.size(); ++robot) {
    if (alone[robot].empty()) continue;
    met.clear();
    path_collisions(table, static_cast<AgentId>(robot), alone[robot], &met);
    for (const AgentId other : met)
      if (other > static_cast<AgentId>(robot)) pairs.emplace_back(static_cast<AgentId>(robot), other);
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  bound.colliding_pairs = pairs.size();
  PairSearch search{problem, nobody, scratch, halt};
  const size_t robots = problem.jobs.size();
  std::vector<uint64_t> lengths(robots, 0);
  for (size_t robot = 0; robot < robots; ++robot) lengths[robot] = alone[robot].size();
  std::vector<CollidingPair> searched;
  for (const auto& [first, second] : pairs) {
    // Any pairs with no robot in two make a bound, so those searched before the halt still count.
    if (halt.due()) {
      bound.every_pair = false;
      break;
    }
    if (resting[static_cast<size_t>(first)] || resting[static_cast<size_t>(second)]) {
      // The optimal solver takes only problems whose bodies start apart.
      const uint64_t gain =
          problem.impossible ? 0 : group_increases(tasks, map, {{first, second}}, lengths, GROUP_NODES, halt)[0].increase;
      searched.push_back({first, second, gain});
      continue;
    }
    const std::array<AgentId, 2> robots_of_pair{first, second};
    const uint64_t together =
        search.bound(robots_of_pair, {alone[static_cast<size_t>(first)], alone[static_cast<size_t>(second)]});
    const uint64_t apart = lengths[static_cast<size_t>(first)] + lengths[static_cast<size_t>(second)];
    searched.push_back({first, second, together > apart ? together - apart : 0});
  }
  // Largest increase first; ties by the robots' numbers.
  std::vector<CollidingPair> gains;
  for (const CollidingPair& pair : searched)
    if (pair.gain > 0) gains.push_back(pair);
  std::stable_sort(gains.begin(), gains.end(),
                   [](const CollidingPair& a, const CollidingPair& b) { return a.gain > b.gain; });
  const std::vector<uint8_t> anyone(robots, 0);
  std::vector<uint8_t> counted(robots, 0);
  const uint64_t matched = match_pairs(gains, anyone, counted, bound.matched_pairs, bound.proven);
  bound.matched = bound.lone + matched;
  bound.pairs = bound.matched;
  // The optimal solver takes only problems whose bodies start apart on free
  // cells; one found impossible has no plan for the bound to undercut.
  if (!bound.every_pair || problem.impossible) return bound;
  std::vector<std::vector<AgentId>> groups = choose_groups(robots, searched);
  std::vector<GroupIncrease> increases = group_increases(tasks, map, groups, lengths, GROUP_NODES, halt);
  grow_groups(tasks, map, problem.grid, alone, groups, increases, GROUP_NODES, halt);
  // Each group counts the more of its search's increase and its own pairs
  // matched; the robots in none match their pairs among themselves.
  std::vector<uint8_t> grouped(robots, 0), outside(robots, 1);
  uint64_t by_groups = 0, unused = 0;
  std::vector<ProvenGroup> proven, inside_pairs;
  for (size_t g = 0; g < groups.size(); ++g) {
    if (increases[g].searched) {
      ++bound.groups;
    } else {
      bound.every_pair = false;
    }
    for (const AgentId robot : groups[g]) outside[static_cast<size_t>(robot)] = 0;
    std::fill(counted.begin(), counted.end(), 0);
    inside_pairs.clear();
    const uint64_t inside = match_pairs(gains, outside, counted, unused, inside_pairs);
    for (const AgentId robot : groups[g]) {
      outside[static_cast<size_t>(robot)] = 1;
      grouped[static_cast<size_t>(robot)] = 1;
    }
    if (increases[g].increase > inside) {
      ++bound.raised_groups;
      proven.push_back({groups[g], increases[g].increase});
    } else {
      proven.insert(proven.end(), inside_pairs.begin(), inside_pairs.end());
    }
    by_groups += std::max(inside, increases[g].increase);
  }
  std::fill(counted.begin(), counted.end(), 0);
  by_groups += match_pairs(gains, grouped, counted, unused, proven);
  if (bound.lone + by_groups > bound.matched) {
    bound.pairs = bound.lone + by_groups;
    bound.proven = std::move(proven);
  }
  // A small fleet is also searched whole, as one group, where the optimal
  // solver often proves its optimum within the budget; not one no larger
  // than a group, whose groups cover what collides, nor one where every
  // robot's own shortest path is known and none collides, as those paths
  // are then a plan at the bound.
  const bool all_alone = std::none_of(alone.begin(), alone.end(), [](const IndexPath& path) { return path.empty(); });
  if (robots <= GROUP_MOST || robots > WHOLE_MOST || (pairs.empty() && all_alone)) return bound;
  std::vector<AgentId> everyone(robots);
  for (size_t robot = 0; robot < robots; ++robot) everyone[robot] = static_cast<AgentId>(robot);
  const std::vector<uint64_t> nothing(robots, 0);
  const GroupIncrease whole = group_increases(tasks, map, {everyone}, nothing, WHOLE_NODES, halt, true)[0];
  // Against lengths of nothing, the increase is the whole fleet's proven sum of path lengths.
  if (!whole.searched) bound.every_pair = false;
  if (whole.increase > bound.pairs) {
    bound.pairs = whole.increase;
    bound.proven = {ProvenGroup{everyone, whole.increase - bound.lone}};
  }
  return bound;
}
