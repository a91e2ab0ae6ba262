// The lowest sum of costs of a tiny problem, by a plain Dijkstra search over
// joint states, written from the rules the checker tests (the moves and
// meetings of fleet/joint_plan.h) and nothing of the solvers. A robot's cost
// is the time of its last move: each robot is either still going, paying one
// per step whether it moves or waits, or parked for good, waiting for free;
// only a robot whose package stands on its goal (or one without a package)
// parks. None when no plan exists; `too_big` when more than `most_states`
// states would be needed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "fleet/joint_plan.h"

struct JointCost {
  std::optional<uint64_t> cost;
  bool too_big = false;
};

inline JointCost lowest_joint_cost(const CellMap& map, const TaskList& tasks, size_t most_states) {
  const joint::Places places(map, tasks);
  joint::Search search{places, tasks, {}, 0};
  std::vector<int32_t> start;
  for (const Task& task : tasks) {
    search.first_body.push_back(start.size());
    start.push_back(places.index(task.start));
    if (task.package) start.push_back(places.index(*task.package));
  }
  search.bodies = start.size();
  const size_t robots = tasks.size();
  const uint64_t all_parked = (uint64_t{1} << robots) - 1;
  auto key_of = [&](const std::vector<int32_t>& at, uint64_t parked) { return search.key(at) << robots | parked; };
  auto may_park = [&](const std::vector<int32_t>& at, size_t robot) {
    return !tasks[robot].package || places.cell(at[search.first_body[robot] + 1]) == tasks[robot].goal;
  };
  using Entry = std::pair<uint64_t, uint64_t>;  // cost, key
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  std::unordered_map<uint64_t, uint64_t> best;
  best[key_of(start, 0)] = 0;
  open.push({0, key_of(start, 0)});
  JointCost answer;
  std::vector<int32_t> after(start.size());
  while (!open.empty()) {
    const auto [cost, key] = open.top();
    open.pop();
    if (best[key] < cost) continue;
    const uint64_t parked = key & all_parked;
    const std::vector<int32_t> at = search.decode(key >> robots);
    if (search.done(at)) {
      answer.cost = cost;
      return answer;
    }
    // Robots that may park choose to now or not; the others all step.
    for (uint64_t parking = parked;; parking = (parking + 1) | parked) {
      if ((parking & all_parked) != parking) break;
      bool allowed = true;
      for (size_t robot = 0; robot < robots; ++robot)
        if ((parking >> robot & 1) && !(parked >> robot & 1) && !may_park(at, robot)) allowed = false;
      if (allowed) {
        uint64_t going = 0;
        for (size_t robot = 0; robot < robots; ++robot) going += (parking >> robot & 1) ? 0 : 1;
        // Every combination of moves, a parked robot's only move being to wait.
        std::function<void(size_t)> choose = [&](size_t robot) {
          if (robot == robots) {
            const uint64_t next = key_of(after, parking);
            const auto found = best.find(next);
            if (found != best.end() && found->second <= cost + going) return;
            best[next] = cost + going;
            open.push({cost + going, next});
            return;
          }
          std::array<joint::Search::Move, 5> moves;
          const size_t count = (parking >> robot & 1) ? 1 : search.moves_of(robot, at, moves);
          if (parking >> robot & 1) moves[0] = {at[search.first_body[robot]], tasks[robot].package ? at[search.first_body[robot] + 1] : -1};
          const size_t bodies = tasks[robot].package ? 2 : 1;
          for (size_t move = 0; move < count; ++move) {
            for (size_t body = 0; body < bodies; ++body) after[search.first_body[robot] + body] = moves[move][body];
            if (search.meets(robot, at, after, bodies)) continue;
            choose(robot + 1);
          }
        };
        choose(0);
      }
      if (parking == all_parked) break;
    }
    if (best.size() > most_states) {
      answer.too_big = true;
      return answer;
    }
  }
  return answer;
}
