/*
 * Draws tasks at random from a pool of the map's free cells. It first picks which robots push a
 * package, then serves the robots in number order and drops the cells of each finished task from
 * the pool, so no cell is used twice. A robot with a package keeps its triple only if
 * has_push_route accepts it, and the first robot without one ends the call with a message instead
 * of tasks.
 */
#include "import/placement.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "common/text.h"
#include "import/push_route.h"
#include "model/random.h"

namespace {

// Tries of a start, package and goal triple before a robot is given up.
constexpr int TRIES_PER_ROBOT = 1000;

// Cells are numbered row by row: on a map 5 wide, index 7 is row 1, column 2.
Cell cell_of(const CellMap& map, int32_t index) { return {index / map.width, index % map.width}; }

// Moves a uniformly chosen cell of pool[0, size) to position size - 1.
void draw_to_end(SplitMix64& rng, std::vector<int32_t>& pool, size_t size) {
  const size_t chosen = static_cast<size_t>(rng.below(size));
  std::swap(pool[chosen], pool[size - 1]);
}

std::string counted(uint64_t count, const char* thing) {
  return cat(std::to_string(count), " ", thing, count == 1 ? "" : "s");
}

}  // namespace

std::variant<TaskList, std::string> place_tasks(const CellMap& map, const PlacementRequest& request) {
  std::vector<int32_t> pool;
  for (int32_t index = 0; index < static_cast<int32_t>(map.free.size()); ++index)
    if (map.free[static_cast<size_t>(index)] != 0) pool.push_back(index);
  // A start per robot and two more cells per package: 3 robots with 2 packages need 7. The check
  // also keeps the sizes below from running under zero.
  const uint64_t needed = uint64_t{request.robots} + 2ull * request.packages;
  if (pool.size() < needed)
    return cat("the map has ", counted(pool.size(), "free cell"), ", too few for ", counted(request.robots, "robot"),
               " and ", counted(request.packages, "package"), " with their goals (", std::to_string(needed), " cells)");

  SplitMix64 rng{request.seed};
  // Which robots push a package: the first `packages` of a shuffled order.
  std::vector<uint32_t> order(request.robots);
  for (uint32_t robot = 0; robot < request.robots; ++robot) order[robot] = robot;
  std::vector<uint8_t> has_package(request.robots, 0);
  for (uint32_t k = 0; k < request.packages; ++k) {
    // Draws from the robots not yet chosen, order[k] onward, so none is picked twice.
    const size_t chosen = k + static_cast<size_t>(rng.below(request.robots - k));
    std::swap(order[k], order[chosen]);
    has_package[order[k]] = 1;
  }

  PushRoutes routes = prepare_push_routes(request.packages > 0 ? map : CellMap{});
  TaskList tasks;
  for (uint32_t robot = 0; robot < request.robots; ++robot) {
    size_t size = pool.size();
    if (has_package[robot] == 0) {
      draw_to_end(rng, pool, size);
      const Cell start = cell_of(map, pool.back());
      pool.pop_back();
      tasks.push_back(Task{start, std::nullopt, start});
      continue;
    }
    bool placed = false;
    for (int attempt = 0; attempt < TRIES_PER_ROBOT && !placed; ++attempt) {
      // Each draw leaves out the cells already moved to the end, so the three differ. A rejected
      // triple stays in the pool, merely reordered.
      draw_to_end(rng, pool, size);
      draw_to_end(rng, pool, size - 1);
      draw_to_end(rng, pool, size - 2);
      const Cell start = cell_of(map, pool[size - 1]);
      const Cell package = cell_of(map, pool[size - 2]);
      const Cell goal = cell_of(map, pool[size - 3]);
      if (!has_push_route(routes, start, package, goal)) continue;
      tasks.push_back(Task{start, package, goal});
      pool.resize(size - 3);
      placed = true;
    }
    if (!placed)
      return cat("found no start, package and goal for robot ", std::to_string(robot), " with a push route in ",
                 std::to_string(TRIES_PER_ROBOT), " tries");
  }
  return tasks;
}
