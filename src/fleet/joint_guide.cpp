/*
 * Works out, for a robot with a package to push, tables of the fewest moves to the goal within a
 * window of the map, and reads estimates from them. guide_robots picks the window, searches
 * backwards from the goal over package cells and robot sides, then spreads the values at the
 * package's start over the robot's cells. Windows and walks round packages stay in the JointGuide
 * between calls. guide_robots must come before guide_moves, which indexes the tables it sizes; a
 * robot without a window gets a straight-line estimate.
 */
#include "fleet/joint_guide.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>

namespace {

// Costs that reach this value are dropped rather than stored, so no sum wraps in 16 bits.
constexpr uint16_t NONE = 0xFFFF;
// A window reaches this far past the box of the robot's start, its package's start and its goal.
constexpr int32_t MARGIN = 10;
// A package that finds no way within the first window gets one this far out.
constexpr int32_t WIDE_MARGIN = 40;
// A window holds at most this many cells (160 KiB of estimates); a longer
// route is steered by straight-line distances.
constexpr int64_t WINDOW_MOST_CELLS = int64_t{1} << 14;
// A walk round a package longer than this counts as no walk: the estimates
// stay bounds of what the window offers, and the searches for them stay local.
constexpr int32_t WALK_MOST = 12;
// 25 cells, the package in the middle. A walk of at most 12 steps between two sides stays within 7
// cells of the package, so the edge cuts none short.
constexpr int32_t WALK_SPAN = 2 * WALK_MOST + 1;

// Numbers the six unordered pairs of sides 0 to 5, the same for (a, b) and (b, a), as a walk is
// equally long either way. The sides must differ: a side with itself gives -1.
int pair_slot(int a, int b) {
  static constexpr std::array<std::array<int, 4>, 4> slots{
      {{{-1, 0, 1, 2}}, {{0, -1, 3, 4}}, {{1, 3, -1, 5}}, {{2, 4, 5, -1}}}};
  return slots[static_cast<size_t>(a)][static_cast<size_t>(b)];
}

// Per map cell and pair of its sides: the steps a robot walks from one side
// of a package on that cell to the other, found the first time asked.
struct SideWalks {
  std::vector<uint8_t>& steps;  // 6 a cell: 0 not yet known, 255 no walk
  std::vector<int8_t> seen;     // WALK_SPAN * WALK_SPAN, the window of one walk
  std::vector<int32_t> queue;

  // Fills all six pairs of the cell by a breadth-first search from each of sides 0, 1 and 2. On
  // open floor, neighbouring sides such as up and left are 2 steps apart and opposite ones 4.
  void learn(const FleetGrid& grid, int32_t cell) {
    const int32_t row = cell / grid.width, column = cell % grid.width;
    std::array<int32_t, 4> sides{};
    for (int side = 0; side < 4; ++side) sides[static_cast<size_t>(side)] = neighbour(grid, cell, side);
    uint8_t* known = &steps[static_cast<size_t>(cell) * 6];
    // Set before the searches, so that a cell without walks counts as known too. Two different
    // sides are at least 2 steps apart, so no 0 is written later.
    for (int slot = 0; slot < 6; ++slot) known[slot] = 255;
    for (int from = 0; from < 3; ++from) {
      if (sides[static_cast<size_t>(from)] == FLEET_NO_CELL) continue;
      std::fill(seen.begin(), seen.end(), int8_t{-1});
      const auto local = [&](int32_t at) {
        const int32_t r = at / grid.width - row + WALK_MOST, c = at % grid.width - column + WALK_MOST;
        return r < 0 || r >= WALK_SPAN || c < 0 || c >= WALK_SPAN ? -1 : r * WALK_SPAN + c;
      };
      queue.assign(1, sides[static_cast<size_t>(from)]);
      seen[static_cast<size_t>(local(queue[0]))] = 0;
      for (size_t head = 0; head < queue.size(); ++head) {
        const int32_t at = queue[head];
        const int8_t steps_here = seen[static_cast<size_t>(local(at))];
        if (steps_here == WALK_MOST) continue;
        for (int direction = 0; direction < 4; ++direction) {
          const int32_t next = neighbour(grid, at, direction);
          if (next == FLEET_NO_CELL || next == cell) continue;
          const int slot = local(next);
          if (slot < 0 || seen[static_cast<size_t>(slot)] >= 0) continue;
          seen[static_cast<size_t>(slot)] = static_cast<int8_t>(steps_here + 1);
          queue.push_back(next);
        }
      }
      for (int to = from + 1; to < 4; ++to) {
        const int32_t side = sides[static_cast<size_t>(to)];
        if (side == FLEET_NO_CELL) continue;
        const int8_t found = seen[static_cast<size_t>(local(side))];
        if (found > 0) known[pair_slot(from, to)] = static_cast<uint8_t>(found);
      }
    }
  }

  // FLEET_NO_CELL-free sides only; 255 when no walk of at most WALK_MOST steps exists.
  uint8_t walk(const FleetGrid& grid, int32_t cell, int from, int to) {
    uint8_t* known = &steps[static_cast<size_t>(cell) * 6];
    if (known[0] == 0) learn(grid, cell);
    return known[pair_slot(from, to)];
  }
};

struct Window {
  int32_t top, left, rows, columns;
};

// The box of start, package and goal, widened by `margin` and clipped to the map: a box that
// begins at column 3 gets left = 0 with a margin of 10. All three must be map cells.
Window window_around(const FleetGrid& grid, const RobotJob& job, int32_t margin) {
  int32_t top = grid.height, bottom = -1, left = grid.width, right = -1;
  for (const int32_t cell : {job.start, job.package, job.goal}) {
    top = std::min(top, cell / grid.width);
    bottom = std::max(bottom, cell / grid.width);
    left = std::min(left, cell % grid.width);
    right = std::max(right, cell % grid.width);
  }
  top = std::max(0, top - margin);
  left = std::max(0, left - margin);
  bottom = std::min(grid.height - 1, bottom + margin);
  right = std::min(grid.width - 1, right + margin);
  return {top, left, bottom - top + 1, right - left + 1};
}

int32_t local_of(const PusherGuide& guide, const FleetGrid& grid, int32_t cell) {
  if (cell >= grid.height * grid.width) return -1;
  const int32_t row = cell / grid.width - guide.top, column = cell % grid.width - guide.left;
  if (row < 0 || row >= guide.rows || column < 0 || column >= guide.columns) return -1;
  return row * guide.columns + column;
}

using Entry = std::pair<uint32_t, int32_t>;
using Heap = std::priority_queue<Entry, std::vector<Entry>, std::greater<>>;

// The moves to the goal from every (package cell, side) of the window,
// backwards from the goal: a push brought the package from where its robot
// stands now, and a robot changes sides by walking round the package.
void fill_beside(const FleetGrid& grid, const RobotJob& job, PusherGuide& guide, SideWalks& walks, const Halt& halt,
                 uint64_t& steps, bool& halted) {
  const size_t cells = static_cast<size_t>(guide.rows) * static_cast<size_t>(guide.columns);
  guide.beside.assign(cells * 4, NONE);
  Heap heap;
  const auto relax = [&](int32_t local, int side, uint32_t cost) {
    uint16_t& known = guide.beside[static_cast<size_t>(local) * 4 + static_cast<size_t>(side)];
    // Only a lower cost is stored. The older heap entry stays behind and is skipped when it comes
    // up, as its cost no longer matches the table.
    if (cost >= NONE || cost >= known) return;
    known = static_cast<uint16_t>(cost);
    heap.push({cost, local * 4 + side});
  };
  const int32_t goal = local_of(guide, grid, job.goal);
  // Where the robot stands does not matter once the package is home, so each free side of the goal
  // starts at 0.
  for (int side = 0; side < 4; ++side)
    if (neighbour(grid, job.goal, side) != FLEET_NO_CELL) relax(goal, side, 0);
  while (!heap.empty()) {
    if (halt.due_at(++steps)) {
      halted = true;
      return;
    }
    const auto [cost, state] = heap.top();
    heap.pop();
    const int32_t local = state / 4;
    const int side = state % 4;
    if (guide.beside[static_cast<size_t>(state)] != cost) continue;
    const int32_t cell = (guide.top + local / guide.columns) * grid.width + guide.left + local % guide.columns;
    for (int other = 0; other < 4; ++other) {
      if (other == side || neighbour(grid, cell, other) == FLEET_NO_CELL) continue;
      const uint8_t walk = walks.walk(grid, cell, side, other);
      if (walk != 255) relax(local, other, cost + walk);
    }
    // Undoes a push: with the robot now left of a package on column 5, the package came from
    // column 4 and the robot from column 3, still on its left. The package's earlier cell must lie
    // in the window; the robot's need only be free.
    const int32_t before = neighbour(grid, cell, side);
    const int32_t behind = before == FLEET_NO_CELL ? FLEET_NO_CELL : neighbour(grid, before, side);
    const int32_t before_local = before == FLEET_NO_CELL ? -1 : local_of(guide, grid, before);
    if (behind != FLEET_NO_CELL && before_local >= 0) relax(before_local, side, cost + 1);
  }
}

// The moves from every robot cell of the window to the goal, the package
// standing on its start: the walk to one of its sides, then that side's value.
void fill_approach(const FleetGrid& grid, const RobotJob& job, PusherGuide& guide) {
  const size_t cells = static_cast<size_t>(guide.rows) * static_cast<size_t>(guide.columns);
  guide.approach.assign(cells, NONE);
  const int32_t package = local_of(guide, grid, job.package);
  Heap heap;
  const auto relax = [&](int32_t local, uint32_t cost) {
    uint16_t& known = guide.approach[static_cast<size_t>(local)];
    if (cost >= NONE || cost >= known) return;
    known = static_cast<uint16_t>(cost);
    heap.push({cost, local});
  };
  for (int side = 0; side < 4; ++side) {
    const int32_t cell = neighbour(grid, job.package, side);
    const int32_t local = cell == FLEET_NO_CELL ? -1 : local_of(guide, grid, cell);
    // A side without a way to the goal holds NONE, which relax turns away. The walks spread from
    // here are bounded by the window, not by WALK_MOST.
    if (local >= 0) relax(local, guide.beside[static_cast<size_t>(package) * 4 + static_cast<size_t>(side)]);
  }
  while (!heap.empty()) {
    const auto [cost, local] = heap.top();
    heap.pop();
    if (guide.approach[static_cast<size_t>(local)] != cost) continue;
    const int32_t cell = (guide.top + local / guide.columns) * grid.width + guide.left + local % guide.columns;
    for (int direction = 0; direction < 4; ++direction) {
      const int32_t next = neighbour(grid, cell, direction);
      const int32_t next_local = next == FLEET_NO_CELL ? -1 : local_of(guide, grid, next);
      if (next_local >= 0 && next_local != package) relax(next_local, cost + 1);
    }
  }
}

// Whether the goal can be reached from some side of the package's start. Whether the robot can get
// to that side is not asked.
bool reaches(const PusherGuide& guide, const FleetGrid& grid, const RobotJob& job) {
  const int32_t local = local_of(guide, grid, job.package);
  for (int side = 0; side < 4; ++side)
    if (guide.beside[static_cast<size_t>(local) * 4 + static_cast<size_t>(side)] != NONE) return true;
  return false;
}

}  // namespace

bool guide_robots(const FleetProblem& problem, const std::vector<AgentId>& robots, const Halt& halt,
                  JointGuide& guide) {
  const FleetGrid& grid = problem.grid;
  const size_t cells = static_cast<size_t>(grid.height) * static_cast<size_t>(grid.width);
  // The tables are sized once, from this problem's map and jobs, so a guide must stay with the
  // same problem. Later calls add windows and reuse the walks.
  if (guide.walks.empty()) {
    guide.walks.assign(cells * 6, 0);
    guide.pushers.assign(problem.jobs.size(), {});
    guide.guided.assign(problem.jobs.size(), 0);
    guide.bytes = guide.walks.size() + problem.jobs.size() * (sizeof(PusherGuide) + 1);
  }
  SideWalks walks{.steps = guide.walks, .seen = std::vector<int8_t>(WALK_SPAN * WALK_SPAN), .queue = {}};
  uint64_t steps = 0;
  bool halted = false;
  for (const AgentId agent : robots) {
    const auto robot = static_cast<size_t>(agent);
    if (guide.guided[robot]) continue;
    guide.guided[robot] = 1;
    const RobotJob& job = problem.jobs[robot];
    if (job.package == FLEET_NO_CELL || job.goal == FLEET_NO_CELL || job.package == job.goal) continue;
    const int32_t map_cells = grid.height * grid.width;
    if (job.start >= map_cells || job.package >= map_cells) continue;
    PusherGuide& pusher = guide.pushers[robot];
    for (const int32_t margin : {MARGIN, WIDE_MARGIN}) {
      const Window window = window_around(grid, job, margin);
      // A box of 50 by 50 gives 70 by 70 = 4900 cells at the first margin but 130 by 130 = 16900
      // at the wide one, over the 16384 allowed. The first window then stays, though it found no
      // way.
      if (int64_t{window.rows} * window.columns > WINDOW_MOST_CELLS) break;
      pusher = {window.top, window.left, window.rows, window.columns, {}, {}};
      fill_beside(grid, job, pusher, walks, halt, steps, halted);
      if (halted) return false;
      if (reaches(pusher, grid, job)) break;
    }
    // Even the first window was too big: `rows` stays 0, which guide_moves takes as no window.
    if (pusher.beside.empty()) {
      pusher = {};
      continue;
    }
    fill_approach(grid, job, pusher);
    guide.bytes += (pusher.beside.size() + pusher.approach.size()) * sizeof(uint16_t);
  }
  return true;
}

int32_t guide_moves(const JointGuide& guide, const FleetProblem& problem, AgentId agent, int32_t robot,
                    int32_t package) {
  const RobotJob& job = problem.jobs[static_cast<size_t>(agent)];
  if (job.package == FLEET_NO_CELL || package == job.goal) return 0;
  const FleetGrid& grid = problem.grid;
  // One push for each cell to the goal, plus the steps to a cell beside the package: 7 cells to
  // the goal and a robot 4 away give 7 + 3 = 10. Walls and turns are left out.
  const int64_t straight = manhattan(grid, package, job.goal) + std::max<int64_t>(0, manhattan(grid, robot, package) - 1);
  // Kept below GUIDE_FAR, so that it is not read as no way found. Added to GUIDE_FAR, it still
  // ranks such positions by distance.
  const int32_t fallback = static_cast<int32_t>(std::min<int64_t>(straight, GUIDE_FAR - 1));
  const PusherGuide& pusher = guide.pushers[static_cast<size_t>(agent)];
  if (pusher.rows == 0) return fallback;
  const int32_t local = local_of(pusher, grid, package);
  if (local < 0) return GUIDE_FAR + fallback;
  const auto value = [&](int side) {
    return pusher.beside[static_cast<size_t>(local) * 4 + static_cast<size_t>(side)];
  };
  for (int side = 0; side < 4; ++side)
    if (neighbour(grid, package, side) == robot) return value(side) == NONE ? GUIDE_FAR + fallback : value(side);
  const int32_t robot_local = local_of(pusher, grid, robot);
  // `approach` holds only while the package is on its start. Once it has moved, or with the robot
  // outside the window, the estimate below is used.
  if (package == job.package && robot_local >= 0) {
    const uint16_t walk = pusher.approach[static_cast<size_t>(robot_local)];
    return walk == NONE ? GUIDE_FAR + fallback : walk;
  }
  // The least sum of a straight walk to a side and that side's value: 3 steps to a side worth 9
  // make 12, which beats 1 step to a side worth 14. The walk ignores walls and the package, so the
  // estimate can be too low.
  int64_t best = GUIDE_FAR + int64_t{fallback};
  for (int side = 0; side < 4; ++side) {
    const int32_t cell = neighbour(grid, package, side);
    if (cell == FLEET_NO_CELL || value(side) == NONE) continue;
    best = std::min(best, manhattan(grid, robot, cell) + value(side));
  }
  return static_cast<int32_t>(best);
}
