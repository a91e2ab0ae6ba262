/*
 * Checks each robot's plan by itself against the map and its task: the start, every move, every
 * push and the final package cell. Robots are taken in ascending number and each plan is followed
 * to its end before the next, so a fault at step 9 of robot 0 is reported ahead of one at step 1
 * of robot 1. Clashes between robots are not looked for. There must be a plan for every task, each
 * with at least step 0.
 */
#include "checker/motion_rules.h"

#include <cstdint>
#include <utility>

#include "model/text.h"

namespace {

// Offsets are taken in 64 bits: plan cells may lie anywhere in the 32-bit range.
struct Offset {
  int64_t row = 0;
  int64_t column = 0;
};

// Widening comes before the subtraction: from -1 to 2147483647 is 2147483648, which 32 bits cannot
// hold.
Offset offset(Cell from, Cell to) { return {int64_t{to.row} - from.row, int64_t{to.column} - from.column}; }

bool is_wait_or_neighbour(Offset d) {
  // The sum of both distances is 0 for a wait, 1 for a neighbour and 2 for a diagonal step, which
  // is thus refused.
  const int64_t distance = (d.row < 0 ? -d.row : d.row) + (d.column < 0 ? -d.column : d.column);
  return distance <= 1;
}

std::string offset_cell_text(Cell from, Offset d) {
  // The sums stay in 64 bits and are printed directly, so a target beyond the range of a Cell can
  // still be named.
  return cat("(", std::to_string(from.row + d.row), ", ", std::to_string(from.column + d.column), ")");
}

std::string robot_name(size_t robot) { return "robot " + std::to_string(robot); }
std::string package_name(size_t robot) { return "the package of robot " + std::to_string(robot); }

Violation broken(std::string sentence, size_t step, std::vector<Cell> cells, size_t robot) {
  return Violation{std::move(sentence), step, std::move(cells), {robot}};
}

// Nothing when `who` may enter `cell`; otherwise what says why not.
std::optional<Violation> entering(const CellMap& map, size_t robot, const std::string& who, Cell cell, size_t step) {
  // The map's bounds are tested first, so is_free is asked only about cells on the map.
  if (!on_map(map, cell))
    return broken(who + " enters " + cell_text(cell) + " at step " + std::to_string(step) +
                      ", which is off the map of " + std::to_string(map.height) + " rows and " +
                      std::to_string(map.width) + " columns",
                  step, {cell}, robot);
  if (!is_free(map, cell))
    return broken(who + " enters the blocked cell " + cell_text(cell) + " at step " + std::to_string(step), step,
                  {cell}, robot);
  return std::nullopt;
}

// Nothing when `who` may stand on `cell` at step 0; otherwise what says why not.
std::optional<Violation> standing(const CellMap& map, size_t robot, const std::string& who, Cell cell) {
  if (!on_map(map, cell))
    return broken(who + " starts at " + cell_text(cell) + ", which is off the map of " + std::to_string(map.height) +
                      " rows and " + std::to_string(map.width) + " columns",
                  0, {cell}, robot);
  if (!is_free(map, cell)) return broken(who + " starts on the blocked cell " + cell_text(cell), 0, {cell}, robot);
  return std::nullopt;
}

std::optional<Violation> check_robot(const CellMap& map, size_t robot, const Task& task, const RobotPlan& plan) {
  // front() needs a plan that is not empty.
  const PlanStep& first = plan.front();
  if (!(first.robot == task.start))
    return broken(robot_name(robot) + " is at " + cell_text(first.robot) + " at step 0, but its task starts it at " +
                      cell_text(task.start),
                  0, {first.robot, task.start}, robot);
  if (task.package && !(first.package == *task.package))
    return broken(package_name(robot) + " is at " + cell_text(first.package) + " at step 0, but its task puts it at " +
                      cell_text(*task.package),
                  0, {first.package, *task.package}, robot);
  // Step 0 is checked like every later step: no body ever stands in a wall or off the map.
  if (auto why = standing(map, robot, robot_name(robot), first.robot)) return why;
  if (task.package)
    if (auto why = standing(map, robot, package_name(robot), first.package)) return why;

  for (size_t step = 0; step < plan.size(); ++step) {
    const PlanStep& now = plan[step];
    if (step > 0) {
      const PlanStep& before = plan[step - 1];
      const Offset d = offset(before.robot, now.robot);
      const bool moved = d.row != 0 || d.column != 0;
      if (!is_wait_or_neighbour(d))
        return broken(robot_name(robot) + " moves from " + cell_text(before.robot) + " to " + cell_text(now.robot) +
                          " at step " + std::to_string(step) +
                          ", which is neither a wait nor a step to a neighbouring cell",
                      step, {before.robot, now.robot}, robot);
      // A wait needs no test, since the cell was already checked when the robot entered it or
      // started on it.
      if (moved)
        if (auto why = entering(map, robot, robot_name(robot), now.robot, step)) return why;
      if (task.package) {
        // A push happens only when the robot moves onto the cell the package held one step
        // earlier; in every other case the package must lie still.
        if (moved && now.robot == before.package) {
          const Offset shove = offset(before.package, now.package);
          // The package must take the robot's own offset: a robot going from (2, 3) to (2, 4)
          // sends a package on (2, 4) to (2, 5). The direction is judged before the map, so a
          // package sent the wrong way into a wall is reported for its direction.
          if (shove.row != d.row || shove.column != d.column)
            return broken(robot_name(robot) + " pushes its package at " + cell_text(before.package) + " at step " +
                              std::to_string(step) + ", but the package goes to " + cell_text(now.package) +
                              " instead of " + offset_cell_text(before.package, d),
                          step, {before.package, now.package}, robot);
          if (auto why = entering(map, robot, package_name(robot), now.package, step)) return why;
        } else if (!(now.package == before.package)) {
          return broken(package_name(robot) + " moves from " + cell_text(before.package) + " to " +
                            cell_text(now.package) + " at step " + std::to_string(step) + " without being pushed",
                        step, {before.package, now.package}, robot);
        }
      }
    }
    // Standing outside the test for step > 0, this covers step 0 too. Without a package, the
    // package cell has to repeat the robot's cell.
    if (!task.package && !(now.package == now.robot))
      return broken(robot_name(robot) + " has no package, but its package cell at step " + std::to_string(step) +
                        " is " + cell_text(now.package) + ", not its own cell " + cell_text(now.robot),
                    step, {now.package, now.robot}, robot);
  }
  // Only the last step counts: a package pushed across its goal and beyond fails. A robot without
  // a package has no goal test here.
  if (task.package && !(plan.back().package == task.goal))
    return broken(package_name(robot) + " ends at " + cell_text(plan.back().package) + ", not on its goal " +
                      cell_text(task.goal),
                  plan.size() - 1, {plan.back().package, task.goal}, robot);
  return std::nullopt;
}

}  // namespace

std::optional<Violation> find_motion_violation(const CellMap& map, const TaskList& tasks,
                                               const std::vector<RobotPlan>& plans) {
  for (size_t robot = 0; robot < tasks.size(); ++robot)
    if (auto why = check_robot(map, robot, tasks[robot], plans[robot])) return why;
  return std::nullopt;
}
