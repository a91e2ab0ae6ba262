/*
 * Picks clusters of robots whose shortest paths collide, has the optimal solver bound each cluster
 * by itself, and reports how far that bound exceeds the robots' separate shortest lengths.
 * Clusters are grown greedily from the colliding pairs, then searched in order; the plans proven
 * optimal afterwards show which outsiders stand in the way, and enlarged clusters are searched the
 * same way. Groups and increases are parallel vectors matched by index, and the k-th path of a
 * plan belongs to the k-th robot of its group, so neither order may change alone.
 */
#include "improve/group_bound.h"

#include <algorithm>
#include <map>
#include <set>

#include "fleet/path_table.h"
#include "optimal/optimal.h"

namespace {

// A group's search also stops after this many expansions of its robots'
// searches, so that one group on a big map cannot take the bound's time.
constexpr uint64_t GROUP_EXPANSIONS = uint64_t{1} << 18;
// A search with the exact tables is made once for a whole small fleet, so it may take longer.
constexpr uint64_t WHOLE_EXPANSIONS = uint64_t{1} << 22;

// One colliding pair seen from one of its robots; each pair is stored twice, once under either
// robot.
struct Link {
  AgentId other;
  uint64_t gain;
};

// How strongly a robot outside the group is joined to it.
struct Pull {
  // Summed over the pairs that join the robot to members of the group so far.
  uint64_t gain = 0;
  size_t pairs = 0;
};

}  // namespace

std::vector<std::vector<AgentId>> choose_groups(size_t robots, const std::vector<CollidingPair>& pairs, size_t most) {
  std::vector<std::vector<Link>> links(robots);
  std::vector<uint64_t> weight(robots, 0);
  for (const CollidingPair& pair : pairs) {
    links[static_cast<size_t>(pair.first)].push_back({pair.second, pair.gain});
    links[static_cast<size_t>(pair.second)].push_back({pair.first, pair.gain});
    weight[static_cast<size_t>(pair.first)] += pair.gain;
    weight[static_cast<size_t>(pair.second)] += pair.gain;
  }
  std::vector<AgentId> starts;
  for (size_t robot = 0; robot < robots; ++robot)
    if (weight[robot] > 0) starts.push_back(static_cast<AgentId>(robot));
  // Starts were pushed in ascending number, so a stable sort leaves equal weights with the lowest
  // number first.
  std::stable_sort(starts.begin(), starts.end(), [&weight](AgentId a, AgentId b) {
    return weight[static_cast<size_t>(a)] > weight[static_cast<size_t>(b)];
  });
  std::vector<uint8_t> taken(robots, 0);
  std::vector<std::vector<AgentId>> groups;
  std::vector<AgentId> group;
  // Ordered by robot, so that ties go to the lowest number.
  std::map<AgentId, Pull> pulls;
  for (const AgentId start : starts) {
    if (taken[static_cast<size_t>(start)]) continue;
    group.assign(1, start);
    pulls.clear();
    // Only the newest member's links are added on each turn, as those of earlier members are
    // already summed in `pulls`. With gains 2 for robots 0 and 1, and 1 each for 0 and 2 and for 1
    // and 2, robot 0 starts, takes 1 (2 against 1), and then finds 2 with gain 2 from two pairs.
    for (AgentId last = start; group.size() < most;) {
      for (const Link& link : links[static_cast<size_t>(last)]) {
        // Members are marked taken only once the group is accepted, so the group itself must be
        // looked through too.
        if (taken[static_cast<size_t>(link.other)] ||
            std::find(group.begin(), group.end(), link.other) != group.end())
          continue;
        Pull& pull = pulls[link.other];
        pull.gain += link.gain;
        ++pull.pairs;
      }
      if (pulls.empty()) break;
      auto best = pulls.begin();
      for (auto at = pulls.begin(); at != pulls.end(); ++at)
        if (at->second.gain > best->second.gain ||
            (at->second.gain == best->second.gain && at->second.pairs > best->second.pairs))
          best = at;
      last = best->first;
      group.push_back(last);
      pulls.erase(best);
    }
    // The robots of a group too small stay unmarked, free for a later start.
    if (group.size() < GROUP_LEAST) continue;
    std::sort(group.begin(), group.end());
    for (const AgentId robot : group) taken[static_cast<size_t>(robot)] = 1;
    groups.push_back(group);
  }
  return groups;
}

namespace {

OptimalOptions group_options(uint64_t nodes, const Halt& halt) {
  OptimalOptions options;
  options.node_budget = nodes;
  options.expansion_budget = GROUP_EXPANSIONS;
  // The exact (robot, package) tables took seconds on each 64 x 64 map and
  // raised no group's bound.
  options.exact_tables = false;
  options.deadline = halt.deadline;
  options.stop = halt.stop;
  return options;
}

// Three robots with `alone` lengths 5, 6 and 4 give `apart` 15. A proven cost of 14 plus 3 start
// steps makes 17, an increase of 2; a cost of 12 makes 15, an increase of 0. The early returns
// leave `searched` true with no increase and no plan.
GroupIncrease search_group(const TaskList& tasks, const CellMap& map, const std::vector<AgentId>& group,
                           const std::vector<uint64_t>& alone, const OptimalOptions& options) {
  GroupIncrease found;
  found.searched = true;
  TaskList some;
  uint64_t apart = 0;
  bool on_free_cells = true;
  for (const AgentId robot : group) {
    const Task& task = tasks[static_cast<size_t>(robot)];
    some.push_back(task);
    apart += alone[static_cast<size_t>(robot)];
    on_free_cells = on_free_cells && is_free(map, task.start) && (!task.package || is_free(map, *task.package));
  }
  // The optimal solver takes only bodies that start on free cells.
  if (!on_free_cells) return found;
  OptimalAnswer answer = optimal_search(some, map, options);
  if (answer.outcome == OptimalOutcome::Impossible || !answer.lower_bound) return found;
  // A robot that never moves costs 0 and has a path of its start alone, so
  // the path lengths are the costs and one step a robot.
  if (*answer.lower_bound + some.size() > apart) found.increase = *answer.lower_bound + some.size() - apart;
  // A plan dearer than the bound is not proven optimal, so only its bound is used.
  if (answer.outcome == OptimalOutcome::Plan && answer.paths && answer.cost == *answer.lower_bound)
    found.plan = std::move(*answer.paths);
  return found;
}

// Numbers cells row by row: on a grid 10 wide, row 2 and column 3 become 23.
IndexPath indexed(const FleetGrid& grid, const Path& path) {
  IndexPath steps;
  steps.reserve(path.size());
  for (const Step& step : path)
    steps.push_back({step.robot_cell.row * grid.width + step.robot_cell.column,
                     step.package_cell.row * grid.width + step.package_cell.column});
  return steps;
}

}  // namespace

std::vector<GroupIncrease> group_increases(const TaskList& tasks, const CellMap& map,
                                           const std::vector<std::vector<AgentId>>& groups,
                                           const std::vector<uint64_t>& alone, uint64_t nodes, const Halt& halt,
                                           bool exact_tables) {
  std::vector<GroupIncrease> increases(groups.size());
  OptimalOptions options = group_options(nodes, halt);
  if (exact_tables) {
    options.exact_tables = true;
    options.expansion_budget = WHOLE_EXPANSIONS;
  }
  for (size_t g = 0; g < groups.size(); ++g) {
    // Groups not reached keep their default entry, with `searched` false.
    if (halt.due()) break;
    increases[g] = search_group(tasks, map, groups[g], alone, options);
  }
  return increases;
}

void grow_groups(const TaskList& tasks, const CellMap& map, const FleetGrid& grid,
                 const std::vector<IndexPath>& alone, std::vector<std::vector<AgentId>>& groups,
                 std::vector<GroupIncrease>& increases, uint64_t nodes, const Halt& halt) {
  constexpr size_t NONE = SIZE_MAX;
  const OptimalOptions options = group_options(nodes, halt);
  std::vector<uint64_t> lengths(alone.size());
  std::vector<size_t> member(alone.size(), NONE);
  std::vector<IndexPath> paths = alone;
  for (size_t robot = 0; robot < alone.size(); ++robot) lengths[robot] = alone[robot].size();
  // Each robot's path in the relaxed plans: its group's plan where proven, else its own.
  const auto take_plan = [&](size_t g) {
    for (size_t k = 0; k < groups[g].size(); ++k) {
      const auto robot = static_cast<size_t>(groups[g][k]);
      member[robot] = g;
      // Without a proven plan the robots keep the paths they had before.
      if (!increases[g].plan.empty()) paths[robot] = indexed(grid, increases[g].plan[k]);
    }
  };
  for (size_t g = 0; g < groups.size(); ++g) take_plan(g);
  PathTable table = empty_path_table(grid_size(grid));
  for (size_t robot = 0; robot < paths.size(); ++robot)
    if (!paths[robot].empty()) add_path(table, static_cast<AgentId>(robot), paths[robot]);
  std::set<std::pair<size_t, AgentId>> tried;
  std::vector<AgentId> met, merged;
  for (size_t g = 0; g < groups.size(); ++g) {
    // An empty plan also passes over groups already emptied into another.
    for (size_t tries = 0; tries < GROW_TRIES && !increases[g].plan.empty() && groups[g].size() < GROUP_MOST;) {
      // Merges are applied whole after their search, so returning here leaves groups and increases
      // matching.
      if (halt.due()) return;
      met.clear();
      for (const AgentId robot : groups[g]) path_collisions(table, robot, paths[static_cast<size_t>(robot)], &met);
      std::sort(met.begin(), met.end());
      size_t with = NONE;  // the group of the robot taken in, if any
      AgentId chosen = -1;
      for (const AgentId robot : met) {
        const size_t other = member[static_cast<size_t>(robot)];
        // A robot without a known path has length 0 in `lengths`, which would make `apart` too
        // small and the increase too large.
        if (other == g || alone[static_cast<size_t>(robot)].empty() || tried.count({g, robot})) continue;
        // A group of 5 can take a lone robot, but not a group of 4, as 9 is above GROUP_MOST.
        if (groups[g].size() + (other == NONE ? 1 : groups[other].size()) > GROUP_MOST) continue;
        chosen = robot;
        with = other;
        break;
      }
      if (chosen < 0) break;
      ++tries;
      // Recorded before the search, so a robot that was turned down is not tried again even after
      // this group has grown.
      tried.insert({g, chosen});
      merged = groups[g];
      if (with == NONE) {
        merged.push_back(chosen);
      } else {
        merged.insert(merged.end(), groups[with].begin(), groups[with].end());
      }
      std::sort(merged.begin(), merged.end());
      GroupIncrease larger = search_group(tasks, map, merged, lengths, options);
      // Disjoint groups' increases add up, so the merged group must beat their sum: with parts 2
      // and 1, an increase of 3 is dropped and 4 is kept.
      const uint64_t parts = increases[g].increase + (with == NONE ? 0 : increases[with].increase);
      if (larger.increase <= parts) continue;
      // The table must lose the old paths before take_plan overwrites them, since removal needs
      // the same path that was added.
      for (const AgentId robot : merged) remove_path(table, robot, paths[static_cast<size_t>(robot)]);
      groups[g] = merged;
      increases[g] = std::move(larger);
      if (with != NONE) {
        // Emptied rather than erased, because `member`, `tried` and `increases` refer to groups by
        // index.
        groups[with].clear();
        increases[with] = GroupIncrease{.increase = 0, .searched = true, .plan = {}};
      }
      // Also moves the absorbed group's robots to `g` in `member`.
      take_plan(g);
      for (const AgentId robot : merged) add_path(table, robot, paths[static_cast<size_t>(robot)]);
    }
  }
}
