/*
 * Scans all plans step by step and returns the first clash between two different robots as a
 * sentence with its step, cells and robots. Each robot, and its package if it has one, becomes a
 * Holder; every step first puts the holders into a map by cell to find shared cells, then compares
 * their moves to find swaps. A shared cell is therefore reported before a swap at the same step.
 * Every task needs a plan of at least one step.
 */
#include "checker/collisions.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace {

// One thing that stands on a cell: a robot, or the package of that robot.
struct Holder {
  size_t robot = 0;
  bool package = false;
};

// Row in the high half, column in the low half. The casts to 32 bits keep a negative column from
// spilling its sign bits into the row.
uint64_t cell_key(Cell cell) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(cell.row)) << 32) | static_cast<uint32_t>(cell.column);
}

struct MoveKey {
  uint64_t from = 0;
  uint64_t to = 0;
  friend bool operator==(const MoveKey&, const MoveKey&) = default;
};

struct MoveKeyHash {
  size_t operator()(const MoveKey& key) const {
    // Multiplying one side makes the order count: a plain XOR would give a move and its reverse
    // the same hash.
    return std::hash<uint64_t>()(key.from * 0x9E3779B97F4A7C15ull ^ key.to);
  }
};

// A robot stands on its last step once its path has ended.
Cell cell_at(const std::vector<RobotPlan>& plans, Holder holder, size_t step) {
  // An empty plan would make size() - 1 wrap round, so plans must hold step 0.
  const RobotPlan& plan = plans[holder.robot];
  const PlanStep& at = plan[std::min(step, plan.size() - 1)];
  return holder.package ? at.package : at.robot;
}

std::string subject(Holder holder) {
  return (holder.package ? "the package of robot " : "robot ") + std::to_string(holder.robot);
}

std::string object(Holder holder) {
  return (holder.package ? "the package cell of robot " : "the cell of robot ") + std::to_string(holder.robot);
}

// `first` held `cell` before `second` came to it in the scan of this step.
std::string vertex_sentence(const std::vector<RobotPlan>& plans, Holder first, Holder second, Cell cell, size_t step) {
  const std::string where = cell_text(cell);
  const std::string when = "at step " + std::to_string(step);
  if (step == 0) return subject(first) + " and " + subject(second) + " both start at " + where;
  // Both cannot have stood still, since they would then have shared the cell a step earlier and
  // ended the scan. Equal flags thus mean that both moved in.
  const bool first_moved = !(cell_at(plans, first, step - 1) == cell);
  const bool second_moved = !(cell_at(plans, second, step - 1) == cell);
  if (first_moved == second_moved)
    return subject(first) + " and " + subject(second) + " both enter " + where + " " + when;
  const Holder mover = first_moved ? first : second;
  const Holder stayer = first_moved ? second : first;
  std::string sentence = subject(mover) + " enters " + object(stayer) + " at " + where + " " + when;
  // A path of 3 steps ends at step 2, so a clash at step 5 adds that the stayer's path ended at
  // step 2.
  const size_t last_step = plans[stayer.robot].size() - 1;
  if (step > last_step)
    sentence += "; robot " + std::to_string(stayer.robot) + " stays there after its path ends at step " +
                std::to_string(last_step);
  return sentence;
}

}  // namespace

std::optional<Violation> find_first_collision(const TaskList& tasks, const std::vector<RobotPlan>& plans) {
  size_t horizon = 0;
  for (const RobotPlan& plan : plans) horizon = std::max(horizon, plan.size());

  std::vector<Holder> holders;
  for (size_t robot = 0; robot < tasks.size(); ++robot) {
    holders.push_back({robot, false});
    // A robot without a package has its own cell as package cell; it holds one cell only.
    if (tasks[robot].package) holders.push_back({robot, true});
  }

  std::unordered_map<uint64_t, Holder> held;
  std::unordered_map<MoveKey, Holder, MoveKeyHash> moves;
  held.reserve(holders.size() * 2);
  moves.reserve(holders.size() * 2);
  // After the longest path ends nothing moves, so no new collision can start.
  for (size_t step = 0; step < horizon; ++step) {
    held.clear();
    for (const Holder holder : holders) {
      const Cell cell = cell_at(plans, holder, step);
      const auto [it, inserted] = held.try_emplace(cell_key(cell), holder);
      // A robot on the cell of its own package is no collision between robots and is passed over
      // here.
      if (!inserted && it->second.robot != holder.robot)
        return Violation{
            vertex_sentence(plans, it->second, holder, cell, step), step, {cell}, {it->second.robot, holder.robot}};
    }
    if (step == 0) continue;
    moves.clear();
    for (const Holder holder : holders) {
      const Cell from = cell_at(plans, holder, step - 1);
      const Cell to = cell_at(plans, holder, step);
      if (from == to) continue;
      // Only moves already scanned are in the map, so a swap is found when its second holder comes
      // up.
      const auto reverse = moves.find(MoveKey{cell_key(to), cell_key(from)});
      if (reverse != moves.end() && reverse->second.robot != holder.robot)
        return Violation{subject(reverse->second) + " and " + subject(holder) + " swap cells " + cell_text(to) +
                             " and " + cell_text(from) + " between steps " + std::to_string(step - 1) + " and " +
                             std::to_string(step),
                         step,
                         {to, from},
                         {reverse->second.robot, holder.robot}};
      moves.try_emplace(MoveKey{cell_key(from), cell_key(to)}, holder);
    }
  }
  return std::nullopt;
}
