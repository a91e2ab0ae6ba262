#include "improve/joint_replan.h"

#include <algorithm>
#include <array>
#include <queue>
#include <utility>
#include <vector>

namespace {

// Nodes taken from the group's open list, and expansions of each robot's
// search under a node's constraints: a group that needs more is given up.
constexpr size_t JOINT_NODES = 32;
constexpr uint64_t JOINT_CAP = uint64_t{1} << 14;
// The searches that confirm a group's paths among everyone may take longer.
constexpr uint64_t CONFIRM_CAP = uint64_t{1} << 16;

// The robot keeps off `cell` at `time`.
struct Constraint {
  int32_t time;
  int32_t cell;
};

struct JointNode {
  uint64_t lengths = 0;                              // of every path
  uint64_t order = 0;                                // creation number: ties go to the older node
  std::vector<std::vector<Constraint>> constraints;  // per robot
  std::vector<IndexPath> paths;
};

struct NodeWorse {
  bool operator()(const JointNode& a, const JointNode& b) const {
    return a.lengths != b.lengths ? a.lengths > b.lengths : a.order > b.order;
  }
};

IndexStep step_at(const IndexPath& path, int32_t time) {
  return path[std::min(static_cast<size_t>(time), path.size() - 1)];
}

bool holds(const IndexStep& step, int32_t cell) { return step.robot == cell || step.package == cell; }

// At `time`, the first robot must keep off cells[0] or the second off cells[1].
struct Collision {
  int32_t time;
  std::array<int32_t, 2> cells;
};

// The first step at which two paths collide as the reservations tell it: a
// cell both hold, or a body moving into a cell the other held the step
// before while the other now holds the cell it left (a swap). A robot stays
// on its last cells once its path ends.
std::optional<Collision> first_collision(const IndexPath& a, const IndexPath& b) {
  const auto horizon = static_cast<int32_t>(std::max(a.size(), b.size()));
  for (int32_t time = 0; time < horizon; ++time) {
    const IndexStep x = step_at(a, time), y = step_at(b, time);
    for (const int32_t cell : {x.robot, x.package})
      if (holds(y, cell)) return Collision{time, {cell, cell}};
    if (time == 0) continue;
    const IndexStep was_x = step_at(a, time - 1), was_y = step_at(b, time - 1);
    for (const auto& [from, to] : {std::pair{was_x.robot, x.robot}, std::pair{was_x.package, x.package}})
      if (from != to && holds(was_y, to) && holds(y, from)) return Collision{time, {to, from}};
    for (const auto& [from, to] : {std::pair{was_y.robot, y.robot}, std::pair{was_y.package, y.package}})
      if (from != to && holds(was_x, to) && holds(x, from)) return Collision{time, {from, to}};
  }
  return std::nullopt;
}

// The earliest collision of any two of the paths, with the two robots' places in the group.
struct GroupCollision {
  Collision collision;
  std::array<size_t, 2> sides;
};

std::optional<GroupCollision> first_group_collision(const std::vector<IndexPath>& paths) {
  std::optional<GroupCollision> first;
  for (size_t a = 0; a < paths.size(); ++a)
    for (size_t b = a + 1; b < paths.size(); ++b) {
      const auto collision = first_collision(paths[a], paths[b]);
      if (collision && (!first || collision->time < first->collision.time)) first = GroupCollision{*collision, {a, b}};
    }
  return first;
}

struct JointSearch {
  ImproveState& state;
  const std::vector<AgentId>& robots;
  const Halt& halt;

  uint64_t least(size_t side) const { return state.alone_lengths[static_cast<size_t>(robots[side])]; }

  // The robot's shortest path among the reservations and its constraints,
  // each held by a number no robot has, so that none makes a swap.
  TimedResult plan(size_t side, const std::vector<Constraint>& kept, int64_t longest) {
    auto holder = static_cast<AgentId>(state.paths.size());
    for (const Constraint& constraint : kept)
      reserve_step(state.reservations, holder++, constraint.time, constraint.cell);
    TimedResult found =
        replan_robot(state, robots[side], static_cast<int32_t>(std::min<int64_t>(longest, NEVER)), JOINT_CAP, halt);
    for (const Constraint& constraint : kept) release_step(state.reservations, constraint.time, constraint.cell);
    return found;
  }

  // The reservations' own rules decide: every robot after the first
  // searched again among everyone with the ones before it held, no longer
  // than before.
  std::optional<std::vector<IndexPath>> confirmed(std::vector<IndexPath> paths) {
    size_t held = 1;
    reserve_path(state.reservations, robots[0], paths[0]);
    for (; held < robots.size(); ++held) {
      const RobotJob& job = state.problem.jobs[static_cast<size_t>(robots[held])];
      const SearchLimits limits{
          .expansions = CONFIRM_CAP, .halt = halt, .longest = static_cast<int32_t>(paths[held].size())};
      TimedResult found = timed_search(state.problem.grid, job, state.reservations, limits, state.scratch);
      state.expansions += found.expansions;
      if (found.end != SearchEnd::Found) break;
      paths[held] = std::move(found.path);
      reserve_path(state.reservations, robots[held], paths[held]);
    }
    const bool all = held == robots.size();
    for (size_t k = 0; k < held; ++k) release_path(state.reservations, paths[k]);
    if (!all) return std::nullopt;
    return paths;
  }
};

}  // namespace

std::optional<std::vector<IndexPath>> replan_together(ImproveState& state, const std::vector<AgentId>& robots,
                                                      uint64_t most, const Halt& halt) {
  JointSearch search{state, robots, halt};
  const auto wanted = static_cast<int64_t>(most);
  uint64_t least_all = 0;
  for (size_t side = 0; side < robots.size(); ++side) least_all += search.least(side);
  if (least_all > most) return std::nullopt;
  JointNode root;
  root.constraints.resize(robots.size());
  for (size_t side = 0; side < robots.size(); ++side) {
    const int64_t longest = wanted - static_cast<int64_t>(least_all - search.least(side));
    TimedResult found = search.plan(side, {}, longest);
    if (found.end != SearchEnd::Found) return std::nullopt;
    root.lengths += found.path.size();
    root.paths.push_back(std::move(found.path));
  }
  if (root.lengths > most) return std::nullopt;
  std::priority_queue<JointNode, std::vector<JointNode>, NodeWorse> open;
  uint64_t made = 1;
  open.push(std::move(root));
  for (size_t taken = 0; taken < JOINT_NODES && !open.empty(); ++taken) {
    JointNode node = open.top();
    open.pop();
    const auto collision = first_group_collision(node.paths);
    if (!collision) return search.confirmed(std::move(node.paths));
    for (size_t k = 0; k < 2; ++k) {
      const size_t side = collision->sides[k];
      const uint64_t others = node.lengths - node.paths[side].size();
      const int64_t longest = wanted - static_cast<int64_t>(others);
      if (longest < static_cast<int64_t>(search.least(side))) continue;
      JointNode child = node;
      child.constraints[side].push_back({collision->collision.time, collision->collision.cells[k]});
      TimedResult found = search.plan(side, child.constraints[side], longest);
      if (found.end == SearchEnd::Halted) return std::nullopt;
      if (found.end != SearchEnd::Found) continue;
      child.paths[side] = std::move(found.path);
      child.lengths = others + child.paths[side].size();
      child.order = made++;
      open.push(std::move(child));
    }
  }
  return std::nullopt;
}
