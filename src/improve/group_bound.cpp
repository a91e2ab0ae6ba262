#include "improve/group_bound.h"

#include <algorithm>
#include <map>

#include "optimal/optimal.h"

namespace {

// A group's search also stops after this many expansions of its robots'
// searches, so that one group on a big map cannot take the bound's time.
constexpr uint64_t GROUP_EXPANSIONS = uint64_t{1} << 18;

struct Link {
  AgentId other;
  uint64_t gain;
};

// How strongly a robot outside the group is joined to it.
struct Pull {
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
    for (AgentId last = start; group.size() < most;) {
      for (const Link& link : links[static_cast<size_t>(last)]) {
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
    if (group.size() < GROUP_LEAST) continue;
    std::sort(group.begin(), group.end());
    for (const AgentId robot : group) taken[static_cast<size_t>(robot)] = 1;
    groups.push_back(group);
  }
  return groups;
}

std::vector<GroupIncrease> group_increases(const TaskList& tasks, const CellMap& map,
                                           const std::vector<std::vector<AgentId>>& groups,
                                           const std::vector<uint64_t>& alone, uint64_t nodes, const Halt& halt) {
  std::vector<GroupIncrease> increases(groups.size());
  OptimalOptions options;
  options.node_budget = nodes;
  options.expansion_budget = GROUP_EXPANSIONS;
  // Each node's bound from its pairs searched again under its constraints
  // raised few groups' bounds, while on some groups of eight in a warehouse
  // it spent a minute within the expansions; the exact (robot, package)
  // tables took seconds on each 64 x 64 map and raised none.
  options.dependency_graph = false;
  options.exact_tables = false;
  options.deadline = halt.deadline;
  options.stop = halt.stop;
  TaskList some;
  for (size_t g = 0; g < groups.size(); ++g) {
    if (halt.due()) break;
    some.clear();
    uint64_t apart = 0;
    bool on_free_cells = true;
    for (const AgentId robot : groups[g]) {
      const Task& task = tasks[static_cast<size_t>(robot)];
      some.push_back(task);
      apart += alone[static_cast<size_t>(robot)];
      on_free_cells = on_free_cells && is_free(map, task.start) && (!task.package || is_free(map, *task.package));
    }
    increases[g].searched = true;
    // The optimal solver takes only bodies that start on free cells.
    if (!on_free_cells) continue;
    const OptimalAnswer answer = optimal_search(some, map, options);
    if (answer.outcome == OptimalOutcome::Impossible) continue;
    // A robot that never moves costs 0 and has a path of its start alone, so
    // the path lengths are the costs and one step a robot.
    if (answer.lower_bound && *answer.lower_bound + some.size() > apart)
      increases[g].increase = *answer.lower_bound + some.size() - apart;
  }
  return increases;
}
