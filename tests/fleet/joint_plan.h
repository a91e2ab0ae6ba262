// Whether a tiny problem has any plan at all: a breadth-first search over
// the joint states of every robot and package, written from the rules the
// checker tests and nothing of the solvers. Each step every robot waits or
// steps to a free neighbouring cell, pushing its own package one cell further
// when it steps onto it; no two robots' bodies (robot or package) share a
// cell at a step or swap cells between steps. A plan exists when some
// reachable state has every package on its goal. A body may start on a cell
// it can never enter (blocked, off the map) and leave it; joint_states says
// how big the search's table gets.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/cell.h"
#include "model/task.h"

namespace joint {

constexpr std::array<Cell, 4> STEPS = {Cell{-1, 0}, Cell{1, 0}, Cell{0, -1}, Cell{0, 1}};

// The places a body can stand on: every map cell (row * width + column),
// then the start cells off the map.
struct Places {
  const CellMap& map;
  std::vector<Cell> outside;

  Places(const CellMap& on, const TaskList& tasks) : map(on) {
    for (const Task& task : tasks) {
      add(task.start);
      if (task.package) add(*task.package);
    }
  }
  void add(Cell cell) {
    if (!on_map(map, cell) && index(cell) < 0) outside.push_back(cell);
  }
  int32_t count() const { return map.height * map.width + static_cast<int32_t>(outside.size()); }
  int32_t index(Cell cell) const {
    if (on_map(map, cell)) return cell.row * map.width + cell.column;
    for (size_t k = 0; k < outside.size(); ++k)
      if (outside[k] == cell) return map.height * map.width + static_cast<int32_t>(k);
    return -1;
  }
  Cell cell(int32_t index) const {
    const int32_t cells = map.height * map.width;
    if (index >= cells) return outside[static_cast<size_t>(index - cells)];
    return {index / map.width, index % map.width};
  }
  // The free map cell one step from `from`, or -1; in 64 bits, for cells anywhere in the 32-bit range.
  int32_t step(int32_t from, Cell step) const {
    const Cell at = cell(from);
    const int64_t row = int64_t{at.row} + step.row, column = int64_t{at.column} + step.column;
    if (row < 0 || row >= map.height || column < 0 || column >= map.width) return -1;
    const auto index = static_cast<int32_t>(row * map.width + column);
    return map.free[static_cast<size_t>(index)] ? index : -1;
  }
};

struct Search {
  const Places& places;
  const TaskList& tasks;
  std::vector<size_t> first_body;  // per robot: its robot body; its package body follows when it has one
  size_t bodies = 0;

  uint64_t key(const std::vector<int32_t>& at) const {
    uint64_t packed = 0;
    for (const int32_t body : at) packed = packed * static_cast<uint64_t>(places.count()) + static_cast<uint64_t>(body);
    return packed;
  }

  std::vector<int32_t> decode(uint64_t packed) const {
    std::vector<int32_t> at(bodies);
    const auto count = static_cast<uint64_t>(places.count());
    for (size_t body = bodies; body-- > 0; packed /= count) at[body] = static_cast<int32_t>(packed % count);
    return at;
  }

  bool done(const std::vector<int32_t>& at) const {
    for (size_t robot = 0; robot < tasks.size(); ++robot)
      if (tasks[robot].package && !(places.cell(at[first_body[robot] + 1]) == tasks[robot].goal)) return false;
    return true;
  }

  // The robot's moves on its own: where its bodies stand after each (the
  // package's entry unused for a robot without one); how many.
  using Move = std::array<int32_t, 2>;
  size_t moves_of(size_t robot, const std::vector<int32_t>& at, std::array<Move, 5>& moves) const {
    const bool pushes = tasks[robot].package.has_value();
    const Move now{at[first_body[robot]], pushes ? at[first_body[robot] + 1] : -1};
    size_t count = 0;
    moves[count++] = now;
    for (const Cell step : STEPS) {
      Move next = now;
      next[0] = places.step(now[0], step);
      if (next[0] < 0) continue;
      if (pushes && next[0] == now[1]) {
        next[1] = places.step(now[1], step);
        if (next[1] < 0) continue;
      }
      moves[count++] = next;
    }
    return count;
  }

  // Whether the bodies of robot `robot` (moving from `before` to `after`)
  // meet those of the robots before it in `after` (moving from `before`).
  bool meets(size_t robot, const std::vector<int32_t>& before, const std::vector<int32_t>& after,
             size_t robot_bodies) const {
    const size_t own = first_body[robot];
    for (size_t mine = own; mine < own + robot_bodies; ++mine) {
      for (size_t other = 0; other < own; ++other) {
        if (after[mine] == after[other]) return true;
        if (before[mine] != after[mine] && after[mine] == before[other] && after[other] == before[mine]) return true;
      }
    }
    return false;
  }

  void expand(size_t robot, const std::vector<int32_t>& before, std::vector<int32_t>& after, std::vector<uint8_t>& seen,
              std::vector<uint64_t>& queue) const {
    if (robot == tasks.size()) {
      const uint64_t next = key(after);
      if (!seen[next]) {
        seen[next] = 1;
        queue.push_back(next);
      }
      return;
    }
    std::array<Move, 5> moves;
    const size_t count = moves_of(robot, before, moves);
    const size_t robot_bodies = tasks[robot].package ? 2 : 1;
    for (size_t move = 0; move < count; ++move) {
      for (size_t body = 0; body < robot_bodies; ++body) after[first_body[robot] + body] = moves[move][body];
      if (meets(robot, before, after, robot_bodies)) continue;
      expand(robot + 1, before, after, seen, queue);
    }
  }
};

}  // namespace joint

// The packed joint states of the problem: places to the power of bodies, a
// byte each in the search; UINT64_MAX once that no longer fits, so that a
// fleet of a dozen robots never wraps round to a small count.
inline uint64_t joint_states(const CellMap& map, const TaskList& tasks) {
  const joint::Places places(map, tasks);
  const auto count = static_cast<uint64_t>(places.count());
  uint64_t states = 1;
  for (const Task& task : tasks)
    for (int body = 0; body < (task.package ? 2 : 1); ++body)
      states = count != 0 && states > UINT64_MAX / count ? UINT64_MAX : states * count;
  return states;
}

inline bool joint_plan_exists(const CellMap& map, const TaskList& tasks) {
  const joint::Places places(map, tasks);
  joint::Search search{places, tasks, {}, 0};
  std::vector<int32_t> start;
  std::vector<size_t> owner;
  for (size_t robot = 0; robot < tasks.size(); ++robot) {
    search.first_body.push_back(start.size());
    start.push_back(places.index(tasks[robot].start));
    if (tasks[robot].package) start.push_back(places.index(*tasks[robot].package));
    owner.resize(start.size(), robot);
  }
  search.bodies = start.size();
  for (size_t a = 0; a < start.size(); ++a)
    for (size_t b = a + 1; b < start.size(); ++b)
      if (owner[a] != owner[b] && start[a] == start[b]) return false;
  std::vector<uint8_t> seen(joint_states(map, tasks), 0);
  std::vector<uint64_t> queue{search.key(start)};
  seen[queue.front()] = 1;
  std::vector<int32_t> after(start.size());
  for (size_t head = 0; head < queue.size(); ++head) {
    const std::vector<int32_t> at = search.decode(queue[head]);
    if (search.done(at)) return true;
    search.expand(0, at, after, seen, queue);
  }
  return false;
}
