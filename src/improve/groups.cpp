#include "improve/groups.h"

#include <algorithm>
#include <cstddef>
#include <deque>

namespace {

// The congestion rule looks this many steps around its place, in space and in time.
constexpr int32_t PLACE_REACH = 6;
constexpr int32_t TIME_REACH = 4;
// A robot whose own path ends on a cell that others cross later delays
// them until they pass: that long after its end is looked at.
constexpr int32_t AFTER_END = 32;
// The window rule's windows: blocks of this many cells a side, over this many steps.
constexpr int32_t WINDOW_CELLS = 8;
constexpr int32_t WINDOW_STEPS = 8;
// The pair rule draws partners from this many robots most in the way.
constexpr size_t PARTNERS = 4;
// The blockers rule's search among the others expands at most this many states.
constexpr uint64_t BLOCKER_SEARCH_CAP = uint64_t{1} << 14;

struct Group {
  std::vector<AgentId> robots;
  std::vector<uint8_t> in;  // per robot
  size_t size;

  bool full() const { return robots.size() >= size; }
  bool add(AgentId robot) {
    if (robot < 0 || full() || in[static_cast<size_t>(robot)]) return false;
    in[static_cast<size_t>(robot)] = 1;
    robots.push_back(robot);
    return true;
  }
};

Group empty_group(const ImproveState& state, size_t size) {
  return Group{{}, std::vector<uint8_t>(state.paths.size(), 0), size};
}

// Of two robots drawn, the one delayed more (the first on a tie); none when
// no robot is delayed at all. Drawing two keeps the choice spread over the
// delayed robots while it favours the worst.
std::optional<AgentId> delayed_robot(const ImproveState& state, SplitMix64& random) {
  std::vector<AgentId> delayed;
  for (size_t robot = 0; robot < state.paths.size(); ++robot)
    if (delay_of(state, static_cast<AgentId>(robot)) > 0) delayed.push_back(static_cast<AgentId>(robot));
  if (delayed.empty()) return std::nullopt;
  const AgentId one = delayed[random.below(delayed.size())];
  const AgentId two = delayed[random.below(delayed.size())];
  return delay_of(state, two) > delay_of(state, one) ? two : one;
}

std::vector<AgentId> random_group(const ImproveState& state, size_t size, SplitMix64& random) {
  Group group = empty_group(state, std::min(size, state.paths.size()));
  while (!group.full()) group.add(static_cast<AgentId>(random.below(state.paths.size())));
  return group.robots;
}

// The robots that hold a cell of `robot`'s own shortest path at its step,
// or its last cells for a while after, in the order met.
void add_blockers(const ImproveState& state, AgentId robot, Group& group, std::deque<AgentId>& found) {
  const IndexPath& alone = state.alone[static_cast<size_t>(robot)];
  const auto take = [&](AgentId other) {
    if (other != robot && group.add(other)) found.push_back(other);
  };
  for (size_t time = 0; time < alone.size() && !group.full(); ++time)
    for (const int32_t cell : {alone[time].robot, alone[time].package})
      take(occupant(state.reservations, static_cast<int32_t>(time), cell));
  if (alone.empty()) return;
  const auto end = static_cast<int32_t>(alone.size()) - 1;
  for (const int32_t cell : {alone.back().robot, alone.back().package}) {
    const int32_t last = std::min(state.reservations.last_claim[static_cast<size_t>(cell)], end + AFTER_END);
    for (int32_t time = end; time <= last && !group.full(); ++time) take(holder(state.reservations, time, cell));
  }
}

std::vector<AgentId> delay_group(const ImproveState& state, size_t size, SplitMix64& random) {
  const auto first = delayed_robot(state, random);
  if (!first) return random_group(state, size, random);
  Group group = empty_group(state, size);
  group.add(*first);
  std::deque<AgentId> queue{*first};
  while (!queue.empty() && !group.full()) {
    const AgentId robot = queue.front();
    queue.pop_front();
    add_blockers(state, robot, group, queue);
  }
  return group.robots;
}

// A step of the robot's path that it spends waiting before its end, or any step when it never waits.
int32_t waiting_step(const IndexPath& path, SplitMix64& random) {
  std::vector<int32_t> waits;
  for (size_t time = 1; time + 1 < path.size(); ++time)
    if (path[time] == path[time - 1]) waits.push_back(static_cast<int32_t>(time));
  if (waits.empty()) return static_cast<int32_t>(random.below(path.size()));
  return waits[random.below(waits.size())];
}

std::vector<AgentId> congestion_group(const ImproveState& state, size_t size, SplitMix64& random) {
  const auto chosen = delayed_robot(state, random);
  if (!chosen) return random_group(state, size, random);
  const IndexPath& path = state.paths[static_cast<size_t>(*chosen)];
  const int32_t time = waiting_step(path, random);
  const int32_t place = path[static_cast<size_t>(time)].robot;
  Group group = empty_group(state, size);
  group.add(*chosen);
  // The cells around the place, nearest first, each with the robots there near that time.
  const FleetGrid& grid = state.problem.grid;
  std::vector<int32_t> cells{place};
  std::vector<int32_t> reach{0};
  for (size_t next = 0; next < cells.size() && !group.full(); ++next) {
    const int32_t cell = cells[next];
    for (int32_t when = std::max(0, time - TIME_REACH); when <= time + TIME_REACH; ++when)
      group.add(occupant(state.reservations, when, cell));
    if (reach[next] == PLACE_REACH) continue;
    for (int direction = 0; direction < 4; ++direction) {
      const int32_t beside = neighbour(grid, cell, direction);
      if (beside == FLEET_NO_CELL || std::find(cells.begin(), cells.end(), beside) != cells.end()) continue;
      cells.push_back(beside);
      reach.push_back(reach[next] + 1);
    }
  }
  return group.robots;
}

int32_t open_sides(const FleetGrid& grid, int32_t cell) {
  int32_t open = 0;
  for (int direction = 0; direction < 4; ++direction) open += neighbour(grid, cell, direction) != FLEET_NO_CELL;
  return open;
}

// Robots that cross one cell meet there one after another, each waiting for
// the one before: freeing all who pass it lets them be put in a better turn.
std::vector<AgentId> crossing_group(const ImproveState& state, size_t size, SplitMix64& random) {
  const auto chosen = delayed_robot(state, random);
  if (!chosen) return random_group(state, size, random);
  const IndexPath& path = state.paths[static_cast<size_t>(*chosen)];
  const FleetGrid& grid = state.problem.grid;
  std::vector<int32_t> crossings;  // steps of the path on a cell with three or four open sides
  for (size_t time = 0; time < path.size(); ++time)
    if (path[time].robot < grid.height * grid.width && open_sides(grid, path[time].robot) >= 3)
      crossings.push_back(static_cast<int32_t>(time));
  const int32_t time =
      crossings.empty() ? static_cast<int32_t>(random.below(path.size())) : crossings[random.below(crossings.size())];
  const int32_t cell = path[static_cast<size_t>(time)].robot;
  Group group = empty_group(state, size);
  group.add(*chosen);
  const int32_t last = std::max(state.reservations.latest_claim, static_cast<int32_t>(path.size()));
  for (int32_t away = 1; !group.full() && (time - away >= 0 || time + away <= last); ++away) {
    if (time - away >= 0) group.add(occupant(state.reservations, time - away, cell));
    if (time + away <= last) group.add(occupant(state.reservations, time + away, cell));
  }
  return group.robots;
}

// Windows of the map and of time where robots wait: a wait is drawn at
// random, so a window is drawn in proportion to its waits, and of two drawn
// the window with more waits is kept. The group is every robot that stands
// in it, earliest first: freeing all who crowd one place at one time lets
// them be put through in a better turn than freeing those around one robot.
std::vector<AgentId> window_group(const ImproveState& state, size_t size, SplitMix64& random) {
  const FleetGrid& grid = state.problem.grid;
  const int32_t across = (grid.width + WINDOW_CELLS - 1) / WINDOW_CELLS;
  const auto window_of = [&](int32_t time, int32_t cell) {
    const int32_t block = cell / grid.width / WINDOW_CELLS * across + cell % grid.width / WINDOW_CELLS;
    return static_cast<uint64_t>(time / WINDOW_STEPS) << 32 | static_cast<uint32_t>(block);
  };
  std::vector<uint64_t> waits;  // the window of every wait before a robot's end
  for (const IndexPath& path : state.paths)
    for (size_t time = 1; time + 1 < path.size(); ++time)
      if (path[time] == path[time - 1] && path[time].robot < grid.height * grid.width)
        waits.push_back(window_of(static_cast<int32_t>(time), path[time].robot));
  if (waits.empty()) return random_group(state, size, random);
  const uint64_t one = waits[random.below(waits.size())], two = waits[random.below(waits.size())];
  std::sort(waits.begin(), waits.end());
  const auto count = [&waits](uint64_t window) {
    const auto [from, to] = std::equal_range(waits.begin(), waits.end(), window);
    return to - from;
  };
  const uint64_t window = count(two) > count(one) ? two : one;
  const auto first_step = static_cast<int32_t>(window >> 32) * WINDOW_STEPS;
  const auto block = static_cast<int32_t>(window & 0xffffffffu);
  const int32_t top = block / across * WINDOW_CELLS, left = block % across * WINDOW_CELLS;
  Group group = empty_group(state, size);
  for (int32_t time = first_step; time < first_step + WINDOW_STEPS && !group.full(); ++time)
    for (int32_t row = top; row < std::min(top + WINDOW_CELLS, grid.height) && !group.full(); ++row)
      for (int32_t column = left; column < std::min(left + WINDOW_CELLS, grid.width); ++column)
        if (grid.free[static_cast<size_t>(row * grid.width + column)])
          group.add(occupant(state.reservations, time, row * grid.width + column));
  if (group.robots.empty()) return random_group(state, size, random);
  return group.robots;
}

// The robot's search among all the others, its own path set aside, no
// longer than its path: the scratch then counts who turned its moves away.
void search_among_others(ImproveState& state, AgentId chosen) {
  const auto robot = static_cast<size_t>(chosen);
  release_path(state.reservations, state.paths[robot]);
  const SearchLimits limits{.expansions = BLOCKER_SEARCH_CAP,
                            .keep_clear = &state.goals,
                            .longest = static_cast<int32_t>(state.paths[robot].size())};
  const TimedResult found =
      timed_search(state.problem.grid, state.problem.jobs[robot], state.reservations, limits, state.scratch);
  state.expansions += found.expansions;
  reserve_path(state.reservations, chosen, state.paths[robot]);
}

// The robot's search among all the others, its own path set aside, counts
// who turns its moves away: those are the robots it waits for or goes round.
std::vector<AgentId> blocker_group(ImproveState& state, size_t size, SplitMix64& random) {
  const auto chosen = delayed_robot(state, random);
  if (!chosen) return random_group(state, size, random);
  search_among_others(state, *chosen);
  Group group = empty_group(state, size);
  group.add(*chosen);
  std::deque<AgentId> queue;
  for (const AgentId other : worst_blockers(state.scratch, size))
    if (group.add(other)) queue.push_back(other);
  // Room left goes to those in the way of the blockers' own shortest paths.
  while (!queue.empty() && !group.full()) {
    const AgentId next = queue.front();
    queue.pop_front();
    add_blockers(state, next, group, queue);
  }
  return group.robots;
}

// A delayed robot and partners drawn from the few robots that turn its
// search among the others away most: drawing keeps the partners varied once
// the likeliest ones have been tried.
std::vector<AgentId> partner_group(ImproveState& state, size_t size, SplitMix64& random) {
  const auto chosen = delayed_robot(state, random);
  if (!chosen) return random_group(state, size, random);
  search_among_others(state, *chosen);
  Group group = empty_group(state, size);
  group.add(*chosen);
  std::vector<AgentId> worst = worst_blockers(state.scratch, PARTNERS);
  while (!group.full() && !worst.empty()) {
    const size_t drawn = random.below(worst.size());
    group.add(worst[drawn]);
    worst.erase(worst.begin() + static_cast<std::ptrdiff_t>(drawn));
  }
  std::deque<AgentId> queue;
  if (!group.full()) add_blockers(state, *chosen, group, queue);
  return group.robots;
}

}  // namespace

std::vector<AgentId> pick_group(GroupRule rule, ImproveState& state, size_t size, SplitMix64& random) {
  switch (rule) {
    case GroupRule::Delays: return delay_group(state, size, random);
    case GroupRule::Congestion: return congestion_group(state, size, random);
    case GroupRule::Crossing: return crossing_group(state, size, random);
    case GroupRule::Blockers: return blocker_group(state, size, random);
    case GroupRule::Pair: return partner_group(state, size, random);
    case GroupRule::Window: return window_group(state, size, random);
    case GroupRule::Random: break;
  }
  return random_group(state, size, random);
}
