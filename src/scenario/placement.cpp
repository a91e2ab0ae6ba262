#include "scenario/placement.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "model/random.h"
#include "model/text.h"
#include "scenario/push_route.h"

namespace {

// Tries of a start, package and goal triple before a robot is given up.
constexpr int TRIES_PER_ROBOT = 1000;

Cell cell_of(const CellMap& map, int32_t index) { return {index / map.width, index % map.width}; }

// Moves a uniformly chosen cell of pool[0, size) to position size - 1.
void draw_to_end(SplitMix64& rng, std::vector<int32_t>& pool, size_t size) {
  const size_t chosen = static_cast<size_t>(rng.below(size));
  std::swap(pool[chosen], pool[size - 1]);
}

std::string counted(uint64_t count, const char* thing) {
  return cat(std::to_string(count), " ", thing, count == 1 ? "" : "s");
}

// The free cells not placed yet; a cell leaves the pool when something is put on it.
struct CellPool {
  std::vector<int32_t> cells;
  std::vector<int32_t> position;  // per map cell: its index in `cells`, -1 when not in the pool
};

CellPool pool_of(const std::vector<int32_t>& free_cells, size_t map_cells) {
  CellPool pool{free_cells, std::vector<int32_t>(map_cells, -1)};
  for (size_t k = 0; k < free_cells.size(); ++k)
    pool.position[static_cast<size_t>(free_cells[k])] = static_cast<int32_t>(k);
  return pool;
}

bool in_pool(const CellPool& pool, int32_t cell) { return pool.position[static_cast<size_t>(cell)] >= 0; }

void take(CellPool& pool, int32_t cell) {
  const auto at = static_cast<size_t>(pool.position[static_cast<size_t>(cell)]);
  const int32_t last = pool.cells.back();
  pool.cells[at] = last;
  pool.position[static_cast<size_t>(last)] = static_cast<int32_t>(at);
  pool.cells.pop_back();
  pool.position[static_cast<size_t>(cell)] = -1;
}

// A uniformly drawn cell of the pool other than the `avoid` cells; the pool holds more cells than that.
int32_t draw_other(SplitMix64& rng, const CellPool& pool, std::initializer_list<int32_t> avoid) {
  for (;;) {
    const int32_t cell = pool.cells[static_cast<size_t>(rng.below(pool.cells.size()))];
    if (std::find(avoid.begin(), avoid.end(), cell) == avoid.end()) return cell;
  }
}

// The pooled cells at most `radius` steps from `origin` walking on the map, origin left out, in breadth-first order.
std::vector<int32_t> pooled_within_walk(const CellMap& map, const CellPool& pool, int32_t origin, uint32_t radius) {
  std::vector<uint32_t> steps(map.free.size(), UINT32_MAX);
  std::vector<int32_t> order{origin}, found;
  steps[static_cast<size_t>(origin)] = 0;
  for (size_t next = 0; next < order.size(); ++next) {
    const int32_t cell = order[next];
    const uint32_t here = steps[static_cast<size_t>(cell)];
    if (cell != origin && in_pool(pool, cell)) found.push_back(cell);
    if (here == radius) continue;
    const Cell at = cell_of(map, cell);
    for (const Cell beside : {Cell{at.row - 1, at.column}, Cell{at.row + 1, at.column}, Cell{at.row, at.column - 1},
                              Cell{at.row, at.column + 1}}) {
      if (!is_free(map, beside)) continue;
      const int32_t index = cell_index(map, beside);
      if (steps[static_cast<size_t>(index)] != UINT32_MAX) continue;
      steps[static_cast<size_t>(index)] = here + 1;
      order.push_back(index);
    }
  }
  return found;
}

// The pooled cells at a Manhattan distance of at most `limit` from `origin`
// (which no push route can beat), `avoid` left out, row by row.
std::vector<int32_t> pooled_within_manhattan(const CellMap& map, const CellPool& pool, Cell origin, uint32_t limit,
                                             int32_t avoid) {
  std::vector<int32_t> found;
  const int64_t reach = limit;
  for (int64_t row = std::max<int64_t>(0, origin.row - reach);
       row <= std::min<int64_t>(map.height - 1, origin.row + reach); ++row) {
    const int64_t across = reach - (row > origin.row ? row - origin.row : origin.row - row);
    for (int64_t column = std::max<int64_t>(0, origin.column - across);
         column <= std::min<int64_t>(map.width - 1, origin.column + across); ++column) {
      const int32_t index = cell_index(map, Cell{static_cast<int32_t>(row), static_cast<int32_t>(column)});
      if (map.free[static_cast<size_t>(index)] != 0 && in_pool(pool, index) && index != avoid &&
          index != cell_index(map, origin))
        found.push_back(index);
    }
  }
  return found;
}

// Placement under a limit on the pushes or on the robot's walk: the package is
// drawn first, then the robot among the cells near it and the goal among the
// cells close enough to it, so that small limits on large maps still succeed.
std::variant<TaskList, std::string> place_within_limits(const CellMap& map, const PlacementRequest& request,
                                                        const std::vector<int32_t>& free_cells,
                                                        const std::vector<uint8_t>& has_package, SplitMix64& rng) {
  CellPool pool = pool_of(free_cells, map.free.size());
  PushRoutes routes = prepare_push_routes(map);
  const uint32_t most = request.max_pushes.value_or(UINT32_MAX);
  TaskList tasks;
  for (uint32_t robot = 0; robot < request.robots; ++robot) {
    if (has_package[robot] == 0) {
      const int32_t start = draw_other(rng, pool, {});
      take(pool, start);
      tasks.push_back(Task{cell_of(map, start), std::nullopt, cell_of(map, start)});
      continue;
    }
    bool placed = false;
    for (int attempt = 0; attempt < TRIES_PER_ROBOT && !placed; ++attempt) {
      const int32_t package = draw_other(rng, pool, {});
      int32_t start = 0;
      if (request.robot_radius) {
        const auto near = pooled_within_walk(map, pool, package, *request.robot_radius);
        if (near.empty()) continue;
        start = near[static_cast<size_t>(rng.below(near.size()))];
      } else {
        start = draw_other(rng, pool, {package});
      }
      int32_t goal = 0;
      if (request.max_pushes) {
        const auto close = pooled_within_manhattan(map, pool, cell_of(map, package), most, start);
        if (close.empty()) continue;
        goal = close[static_cast<size_t>(rng.below(close.size()))];
      } else {
        goal = draw_other(rng, pool, {package, start});
      }
      if (!push_distance(routes, cell_of(map, start), cell_of(map, package), cell_of(map, goal), most)) continue;
      for (const int32_t cell : {start, package, goal}) take(pool, cell);
      tasks.push_back(Task{cell_of(map, start), cell_of(map, package), cell_of(map, goal)});
      placed = true;
    }
    if (!placed)
      return cat("found no start, package and goal for robot ", std::to_string(robot),
                 " within the distance limits in ", std::to_string(TRIES_PER_ROBOT), " tries");
  }
  return tasks;
}

}  // namespace

std::variant<TaskList, std::string> place_tasks(const CellMap& map, const PlacementRequest& request) {
  std::vector<int32_t> pool;
  for (int32_t index = 0; index < static_cast<int32_t>(map.free.size()); ++index)
    if (map.free[static_cast<size_t>(index)] != 0) pool.push_back(index);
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
    const size_t chosen = k + static_cast<size_t>(rng.below(request.robots - k));
    std::swap(order[k], order[chosen]);
    has_package[order[k]] = 1;
  }

  if (request.max_pushes || request.robot_radius) return place_within_limits(map, request, pool, has_package, rng);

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
