// The least sum of path lengths of any plan of a tiny problem, by Dijkstra's
// search over the joint states of every body together with which robots have
// ended their paths, on the moves of tests/fleet/joint_plan.h. A robot may end
// its path at any step where its package stands on its goal (anywhere, for a
// robot without one) and then stands still for good; a path of a robot that
// ends at step t is t + 1 steps long. None when no plan exists or the search
// would hold more than `most_states` states.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <queue>
#include <tuple>
#include <vector>

#include "fleet/joint_plan.h"

namespace joint {

struct Optimum {
  const Places& places;
  const TaskList& tasks;
  Search search;

  bool may_end(size_t robot, const std::vector<int32_t>& at) const {
    return !tasks[robot].package || places.cell(at[search.first_body[robot] + 1]) == tasks[robot].goal;
  }

  // Every joint step from `before`: the robots not ended move, the others wait.
  template <class Visit>
  void steps(size_t robot, uint32_t ended, const std::vector<int32_t>& before, std::vector<int32_t>& after,
             Visit& visit) const {
    if (robot == tasks.size()) {
      visit(after);
      return;
    }
    std::array<Search::Move, 5> moves;
    const size_t count = (ended >> robot) & 1 ? 1 : search.moves_of(robot, before, moves);
    if ((ended >> robot) & 1)
      moves[0] = {before[search.first_body[robot]], tasks[robot].package ? before[search.first_body[robot] + 1] : -1};
    const size_t bodies = tasks[robot].package ? 2 : 1;
    for (size_t move = 0; move < count; ++move) {
      for (size_t body = 0; body < bodies; ++body) after[search.first_body[robot] + body] = moves[move][body];
      if (search.meets(robot, before, after, bodies)) continue;
      steps(robot + 1, ended, before, after, visit);
    }
  }
};

}  // namespace joint

inline std::optional<uint64_t> joint_optimum(const CellMap& map, const TaskList& tasks, uint64_t most_states) {
  const joint::Places places(map, tasks);
  joint::Optimum optimum{places, tasks, joint::Search{places, tasks, {}, 0}};
  std::vector<int32_t> start;
  for (size_t robot = 0; robot < tasks.size(); ++robot) {
    optimum.search.first_body.push_back(start.size());
    start.push_back(places.index(tasks[robot].start));
    if (tasks[robot].package) start.push_back(places.index(*tasks[robot].package));
  }
  optimum.search.bodies = start.size();
  for (size_t a = 0; a < start.size(); ++a)
    for (size_t b = a + 1; b < start.size(); ++b)
      if (start[a] == start[b]) return std::nullopt;
  const uint32_t all = (uint32_t{1} << tasks.size()) - 1;
  using State = std::pair<uint64_t, uint32_t>;  // packed bodies, robots ended
  std::map<State, uint64_t> best;
  using Entry = std::tuple<uint64_t, uint64_t, uint32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  const auto offer = [&](uint64_t cost, uint64_t key, uint32_t ended) {
    auto [at, fresh] = best.emplace(State{key, ended}, cost);
    if (!fresh && at->second <= cost) return;
    at->second = cost;
    open.emplace(cost, key, ended);
  };
  offer(tasks.size(), optimum.search.key(start), 0);
  std::vector<int32_t> after(start.size());
  while (!open.empty()) {
    const auto [cost, key, ended] = open.top();
    open.pop();
    if (best.at(State{key, ended}) < cost) continue;
    if (ended == all) return cost;
    if (best.size() > most_states) return std::nullopt;
    const std::vector<int32_t> at = optimum.search.decode(key);
    for (size_t robot = 0; robot < tasks.size(); ++robot)
      if (!((ended >> robot) & 1) && optimum.may_end(robot, at)) offer(cost, key, ended | (uint32_t{1} << robot));
    const uint64_t moving = tasks.size() - static_cast<uint64_t>(__builtin_popcount(ended));
    const uint32_t now_ended = ended;
    const uint64_t next_cost = cost + moving;
    auto visit = [&](const std::vector<int32_t>& next) { offer(next_cost, optimum.search.key(next), now_ended); };
    optimum.steps(0, ended, at, after, visit);
  }
  return std::nullopt;
}
