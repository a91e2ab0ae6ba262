#include "scenario/push_route.h"

#include <algorithm>
#include <deque>

namespace {

constexpr int32_t ROW_STEP[4] = {-1, 1, 0, 0};
constexpr int32_t COLUMN_STEP[4] = {0, 0, -1, 1};

int opposite(int direction) { return direction ^ 1; }

// The free neighbour of `cell` in `direction`, as a cell index, or -1.
int32_t neighbour(const CellMap& map, int32_t cell, int direction) {
  const Cell next{cell / map.width + ROW_STEP[direction], cell % map.width + COLUMN_STEP[direction]};
  return is_free(map, next) ? cell_index(map, next) : -1;
}

struct Frame {
  int32_t cell;
  int32_t parent;  // -1 at a root
  int next_direction;
};

struct Edge {
  int32_t cell;
  int direction;
};

}  // namespace

// Tarjan's biconnected components, with explicit stacks so that a map of any
// size cannot exhaust the call stack.
PushRoutes prepare_push_routes(const CellMap& map) {
  PushRoutes routes{map, {}, Planner{}};
  const size_t cells = map.free.size();
  routes.edge_block.assign(cells * 4, -1);
  std::vector<int32_t> discovered(cells, 0), low(cells, 0);
  std::vector<Frame> frames;
  std::vector<Edge> edges;
  int32_t clock = 0, blocks = 0;

  auto close_block = [&](Edge tree_edge) {
    for (;;) {
      const Edge edge = edges.back();
      edges.pop_back();
      const int32_t other = neighbour(map, edge.cell, edge.direction);
      routes.edge_block[static_cast<size_t>(edge.cell) * 4 + static_cast<size_t>(edge.direction)] = blocks;
      routes.edge_block[static_cast<size_t>(other) * 4 + static_cast<size_t>(opposite(edge.direction))] = blocks;
      if (edge.cell == tree_edge.cell && edge.direction == tree_edge.direction) break;
    }
    ++blocks;
  };

  for (int32_t root = 0; root < static_cast<int32_t>(cells); ++root) {
    if (map.free[static_cast<size_t>(root)] == 0 || discovered[static_cast<size_t>(root)] != 0) continue;
    discovered[static_cast<size_t>(root)] = low[static_cast<size_t>(root)] = ++clock;
    frames.push_back({root, -1, 0});
    while (!frames.empty()) {
      Frame& frame = frames.back();
      const int32_t cell = frame.cell;
      if (frame.next_direction < 4) {
        const int direction = frame.next_direction++;
        const int32_t next = neighbour(map, cell, direction);
        if (next < 0 || next == frame.parent) continue;
        const auto n = static_cast<size_t>(next), c = static_cast<size_t>(cell);
        if (discovered[n] == 0) {
          edges.push_back({cell, direction});
          discovered[n] = low[n] = ++clock;
          frames.push_back({next, cell, 0});
        } else if (discovered[n] < discovered[c]) {
          edges.push_back({cell, direction});
          low[c] = std::min(low[c], discovered[n]);
        }
        continue;
      }
      const int32_t parent = frame.parent;
      frames.pop_back();
      if (parent < 0) continue;
      const auto p = static_cast<size_t>(parent), c = static_cast<size_t>(cell);
      low[p] = std::min(low[p], low[c]);
      if (low[c] >= discovered[p]) {
        int direction = 0;
        while (neighbour(map, parent, direction) != cell) ++direction;
        close_block({parent, direction});
      }
    }
  }
  return routes;
}

bool has_push_route(PushRoutes& routes, Cell start, Cell package, Cell goal) {
  return can_push_alone(routes.planner, routes.map, Task{start, package, goal});
}

std::optional<uint32_t> push_distance(const PushRoutes& routes, Cell start, Cell package, Cell goal, uint32_t most) {
  const CellMap& map = routes.map;
  const int32_t package_cell = cell_index(map, package);
  const int32_t goal_cell = cell_index(map, goal);
  if (package_cell == goal_cell) return 0;

  // Where the robot can walk before its first push: everything joined to its
  // start without crossing the package.
  std::vector<uint8_t> walked(map.free.size(), 0);
  std::deque<int32_t> walk{cell_index(map, start)};
  walked[static_cast<size_t>(walk.front())] = 1;
  walked[static_cast<size_t>(package_cell)] = 1;
  while (!walk.empty()) {
    const int32_t cell = walk.front();
    walk.pop_front();
    for (int direction = 0; direction < 4; ++direction) {
      const int32_t next = neighbour(map, cell, direction);
      if (next >= 0 && walked[static_cast<size_t>(next)] == 0) {
        walked[static_cast<size_t>(next)] = 1;
        walk.push_back(next);
      }
    }
  }

  // A state is the package's cell and the side the robot stands on. Walking
  // to another side costs no push and a push costs one, so the states leave
  // the deque (changes of side to its front, pushes to its back) in order of
  // their fewest pushes.
  constexpr uint32_t UNSEEN = UINT32_MAX;
  std::vector<uint32_t> pushes(map.free.size() * 4, UNSEEN);
  std::deque<int32_t> open;
  auto reach = [&](int32_t cell, int side, uint32_t count, bool is_push) {
    const size_t state = static_cast<size_t>(cell) * 4 + static_cast<size_t>(side);
    if (pushes[state] <= count) return;
    pushes[state] = count;
    if (is_push) open.push_back(static_cast<int32_t>(state));
    else open.push_front(static_cast<int32_t>(state));
  };
  for (int side = 0; side < 4; ++side) {
    const int32_t beside = neighbour(map, package_cell, side);
    if (beside >= 0 && walked[static_cast<size_t>(beside)] != 0) reach(package_cell, side, 0, false);
  }
  while (!open.empty()) {
    const int32_t state = open.front();
    open.pop_front();
    const int32_t cell = state / 4;
    const int side = state % 4;
    const uint32_t count = pushes[static_cast<size_t>(state)];
    if (cell == goal_cell) return count;
    const int32_t block = routes.edge_block[static_cast<size_t>(state)];
    for (int other = 0; other < 4; ++other)
      if (other != side && routes.edge_block[static_cast<size_t>(cell) * 4 + static_cast<size_t>(other)] == block)
        reach(cell, other, count, false);
    // The robot on `side` pushes away from that side; it then stands on the same side of the new cell.
    const int32_t pushed_to = neighbour(map, cell, opposite(side));
    if (pushed_to >= 0 && count < most) reach(pushed_to, side, count + 1, true);
  }
  return std::nullopt;
}
