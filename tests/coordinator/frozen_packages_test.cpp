// Packages that can never move: the patterns that freeze them and those that
// do not, and, on small random problems, that no joint plan exists whenever
// a package off its goal is found frozen (an exhaustive search over the
// joint states of every robot, with the detector's collision rules).
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <queue>
#include <set>
#include <vector>

#include "coordinator/frozen_packages.h"
#include "model/random.h"
#include "support/grid_rows.h"

namespace {

Task push(Cell start, Cell package, Cell goal) { return {start, package, goal}; }

TEST(FrozenPackages, NamesTheLowestRobotWhosePackageCanNeverMove) {
  struct FrozenCase {
    const char* name;
    CellMap map;
    TaskList tasks;
    std::optional<AgentId> frozen;
  };
  const CellMap room = map_of({"......", "......", "......"});
  const FrozenCase cases[] = {
      // Against the bottom wall each can only slide sideways, into the other
      // or from the other's cell.
      {"two side by side against a wall", room, {push({0, 0}, {2, 2}, {0, 2}), push({0, 5}, {2, 3}, {0, 3})}, 0},
      {"the first already on its goal", room, {push({0, 0}, {2, 2}, {2, 2}), push({0, 5}, {2, 3}, {0, 3})}, 1},
      {"both on their goals", room, {push({0, 0}, {2, 2}, {2, 2}), push({0, 5}, {2, 3}, {2, 3})}, std::nullopt},
      {"side by side, a row up from the wall",
       room,
       {push({0, 0}, {1, 2}, {0, 2}), push({0, 5}, {1, 3}, {0, 3})},
       std::nullopt},
      // The right-hand one can be pushed up from the gap in the wall, and then
      // the left-hand one slides.
      {"a neighbour that can move frees it",
       map_of({"......", "......", "......", "###.##"}),
       {push({0, 0}, {2, 2}, {0, 2}), push({3, 3}, {2, 3}, {0, 3})},
       std::nullopt},
      {"one against a wall slides", room, {push({0, 0}, {2, 2}, {2, 0})}, std::nullopt},
      {"a corner", room, {push({0, 0}, {2, 5}, {0, 0})}, 0},
      {"a square of four in the open",
       map_of({"......", "......", "......", "......"}),
       {push({0, 0}, {1, 2}, {0, 2}), push({0, 5}, {1, 3}, {0, 3}), push({3, 0}, {2, 2}, {3, 2}),
        push({3, 5}, {2, 3}, {3, 3})},
       0},
      {"three in a row against a wall, the middle one named last",
       room,
       {push({0, 0}, {2, 2}, {2, 2}), push({0, 5}, {2, 3}, {0, 3}), push({0, 1}, {2, 4}, {0, 4})},
       1},
      {"a package beside a frozen pair against the wall is frozen too",
       map_of({"#....", "#....", "#...."}),
       {push({0, 4}, {2, 1}, {2, 1}), push({0, 3}, {2, 2}, {2, 2}), push({0, 2}, {1, 1}, {0, 3})},
       2},
      // The package's robot starts on the blocked cell behind it and pushes it
      // at the first step: a start is the one blocked cell a robot stands on.
      {"pushed by a robot starting on a blocked cell", map_of({"#.."}), {push({0, 0}, {0, 1}, {0, 2})}, std::nullopt},
      {"pushed from off the map", map_of({"..."}), {push({0, -1}, {0, 0}, {0, 1})}, std::nullopt},
      {"a package on a blocked cell", map_of({".#."}), {push({0, 0}, {0, 1}, {0, 2})}, 0},
      {"no packages", room, {{{0, 0}, std::nullopt, {0, 0}}}, std::nullopt},
  };
  for (const FrozenCase& c : cases) EXPECT_EQ(frozen_off_goal(c.tasks, c.map), c.frozen) << c.name;
}

// Every joint move of every robot, breadth first, with the detector's rules:
// no two robots' cells (robot or package) on one cell at a step, no two
// swapping a cell between steps; a robot pushes by stepping onto its
// package. True when some step has every package on its goal.
bool joint_plan_exists(const CellMap& map, const TaskList& tasks) {
  using Bodies = std::vector<Cell>;  // robot 0, package 0, robot 1, package 1, ...
  const auto collide = [](const Bodies& at) {
    for (size_t i = 0; i < at.size(); ++i)
      for (size_t j = i + 1; j < at.size(); ++j)
        if (i / 2 != j / 2 && at[i] == at[j]) return true;
    return false;
  };
  const auto swap = [](const Bodies& from, const Bodies& to) {
    for (size_t i = 0; i < from.size(); ++i)
      for (size_t j = 0; j < from.size(); ++j)
        if (i / 2 != j / 2 && from[i] != to[i] && from[i] == to[j] && to[i] == from[j]) return true;
    return false;
  };
  const auto done = [&tasks](const Bodies& at) {
    for (size_t a = 0; a < tasks.size(); ++a)
      if (at[2 * a + 1] != tasks[a].goal) return false;
    return true;
  };
  const auto key = [](const Bodies& at) {
    std::vector<int32_t> flat;
    for (const Cell cell : at) flat.insert(flat.end(), {cell.row, cell.column});
    return flat;
  };
  Bodies start;
  for (const Task& task : tasks) start.insert(start.end(), {task.start, *task.package});
  if (collide(start)) return false;
  std::set<std::vector<int32_t>> seen{key(start)};
  std::queue<Bodies> open;
  open.push(start);
  constexpr std::array<Cell, 5> ACTIONS = {Cell{0, 0}, Cell{-1, 0}, Cell{1, 0}, Cell{0, -1}, Cell{0, 1}};
  while (!open.empty()) {
    const Bodies at = open.front();
    open.pop();
    if (done(at)) return true;
    size_t choices = 1;
    for (size_t a = 0; a < tasks.size(); ++a) choices *= ACTIONS.size();
    for (size_t choice = 0; choice < choices; ++choice) {
      Bodies next = at;
      bool allowed = true;
      size_t rest = choice;
      for (size_t a = 0; a < tasks.size() && allowed; ++a) {
        const Cell step = ACTIONS[rest % ACTIONS.size()];
        rest /= ACTIONS.size();
        if (step == Cell{0, 0}) continue;
        const Cell robot = {at[2 * a].row + step.row, at[2 * a].column + step.column};
        allowed = is_free(map, robot);
        if (allowed && robot == at[2 * a + 1]) {
          const Cell package = {robot.row + step.row, robot.column + step.column};
          allowed = is_free(map, package);
          next[2 * a + 1] = package;
        }
        next[2 * a] = robot;
      }
      if (!allowed || collide(next) || swap(at, next)) continue;
      if (seen.insert(key(next)).second) open.push(next);
    }
  }
  return false;
}

TEST(FrozenPackages, AFrozenPackageOffItsGoalMeansNoJointPlan) {
  SplitMix64 random{20261222};
  int frozen = 0, trials = 0;
  for (; trials < 400; ++trials) {
    const int32_t height = 2 + static_cast<int32_t>(random.below(2));
    const int32_t width = 3 + static_cast<int32_t>(random.below(2));
    CellMap map{height, width, std::vector<uint8_t>(static_cast<size_t>(height * width), 1)};
    for (uint8_t& cell : map.free)
      if (random.below(6) == 0) cell = 0;
    const auto any_cell = [&] {
      return Cell{static_cast<int32_t>(random.below(static_cast<uint64_t>(height))),
                  static_cast<int32_t>(random.below(static_cast<uint64_t>(width)))};
    };
    TaskList tasks;
    const size_t robots = 2 + random.below(2);
    for (size_t a = 0; a < robots; ++a) tasks.push_back(push(any_cell(), any_cell(), any_cell()));
    if (!frozen_off_goal(tasks, map)) continue;
    ++frozen;
    EXPECT_FALSE(joint_plan_exists(map, tasks)) << "trial " << trials;
  }
  // The trials must meet frozen packages often enough to say something.
  EXPECT_GE(frozen, 40);
}

}  // namespace
