// The fleet solver on a small problem made from bytes: a map of at most 20
// cells, 1 to 4 robots, some with packages, now and then a cell off the map.
// Every plan it gives must pass the independent checker, and where an
// exhaustive search over the joint states is cheap, "impossible" must mean
// that none of them has every package on its goal.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "checker/plan_check.h"
#include "checker/problem.h"
#include "fleet/fleet.h"
#include "fleet/joint_plan.h"
#include "support/plan_entries.h"

namespace {

// The joint search's table holds a byte per packed state; a few hundred
// thousand keep a run within a second or so.
constexpr uint64_t MOST_JOINT_STATES = uint64_t{1} << 18;

struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t next() { return at < size ? data[at++] : 0; }
};

// A cell of the map, or one just above or below it.
Cell cell_from(uint8_t byte, const CellMap& map) {
  const int32_t cells = map.height * map.width;
  const int32_t index = byte % (cells + 2);
  if (index == cells) return {-1, byte % map.width};
  if (index == cells + 1) return {map.height, byte % map.width};
  return {index / map.width, index % map.width};
}

bool starts_on_free_cells(const CellMap& map, const TaskList& tasks) {
  for (const Task& task : tasks)
    if (!is_free(map, task.start) || (task.package && !is_free(map, *task.package))) return false;
  return true;
}

void fail(const std::string& what) {
  std::fprintf(stderr, "fleet_fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes bytes{data, size};
  Problem problem;
  CellMap& map = problem.map;
  map.height = 1 + bytes.next() % 4;
  map.width = 1 + bytes.next() % 5;
  map.free.assign(static_cast<size_t>(map.height * map.width), 1);
  for (size_t i = 0; i < map.free.size(); i += 8) {
    const uint8_t walls = bytes.next();
    for (size_t bit = 0; bit < 8 && i + bit < map.free.size(); ++bit)
      if ((walls >> bit) & 1) map.free[i + bit] = 0;
  }
  const int robots = 1 + bytes.next() % 4;
  for (int robot = 0; robot < robots; ++robot) {
    Task task;
    task.start = cell_from(bytes.next(), map);
    if (bytes.next() % 4 != 0) task.package = cell_from(bytes.next(), map);
    task.goal = cell_from(bytes.next(), map);
    problem.tasks.push_back(task);
  }
  FleetOptions options;
  options.seed = bytes.next();
  options.attempts = 1 + bytes.next() % 6;

  const FleetAnswer answer = fleet_search(problem.tasks, map, options);
  // The checker holds a body starting in a wall or off the map broken at step 0.
  const bool checkable = starts_on_free_cells(map, problem.tasks);
  if (answer.paths && checkable) {
    const auto verdict = check_plan(problem, plan_entries(*answer.paths));
    if (const auto* why = std::get_if<std::string>(&verdict)) fail("the checker rejects the plan: " + *why);
  }
  if (answer.outcome == FleetOutcome::Impossible && checkable &&
      joint_states(map, problem.tasks) <= MOST_JOINT_STATES && joint_plan_exists(map, problem.tasks))
    fail("\"" + answer.reason + "\", yet a joint plan exists");
  return 0;
}
