#include "optimal/low_level.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <set>

namespace {

using Node = LowLevelScratch::Node;

struct OpenKey {
  int32_t f;
  int32_t node;
  auto operator<=>(const OpenKey&) const = default;
};

// Fewest meetings first; then the cheaper, then the later (closer to a
// goal), then the first made, so that the order is total and fixed.
struct FocalKey {
  int32_t meetings;
  int32_t f;
  int32_t earlier;
  int32_t node;
  auto operator<=>(const FocalKey&) const = default;
};

// With weight 1 and no budget the focal list holds exactly the open states of
// the lowest f, so one heap ordered by f and then the focal order pops the
// same states in the same order. Entries are left behind when a state is
// reached again; the state's current figures tell them apart.
using HeapKey = LowLevelScratch::HeapKey;  // least first

// The states made so far by (time, robot, package) key: open addressing with
// linear probing over the scratch's slots, emptied at once by a new stamp.
struct StateIndex {
  std::vector<LowLevelScratch::Slot>& slots;
  uint32_t stamp = 0;
  size_t used = 0;
  int32_t bits = 0;

  explicit StateIndex(LowLevelScratch& scratch) : slots(scratch.slots) {
    if (slots.empty()) slots.resize(size_t{1} << 10);
    while ((size_t{1} << bits) < slots.size()) ++bits;
    if (scratch.stamp == UINT32_MAX) {
      for (auto& slot : slots) slot.stamp = 0;
      scratch.stamp = 0;
    }
    stamp = ++scratch.stamp;
  }
  size_t slot_of(uint64_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
  }
  // The value of `key`, set to `value` when the key is new; and whether it is.
  std::pair<int32_t*, bool> try_emplace(uint64_t key, int32_t value) {
    if ((used + 1) * 2 > (size_t{1} << bits)) grow();
    const size_t mask = (size_t{1} << bits) - 1;
    size_t at = slot_of(key);
    while (slots[at].stamp == stamp) {
      if (slots[at].key == key) return {&slots[at].value, false};
      at = (at + 1) & mask;
    }
    slots[at] = {key, value, stamp};
    ++used;
    return {&slots[at].value, true};
  }
  void grow() {
    std::vector<LowLevelScratch::Slot> old(size_t{1} << (bits + 1));
    old.swap(slots);
    ++bits;
    const size_t mask = slots.size() - 1;
    for (const auto& slot : old) {
      if (slot.stamp != stamp) continue;
      size_t at = slot_of(slot.key);
      while (slots[at].stamp == stamp) at = (at + 1) & mask;
      slots[at] = slot;
    }
  }
};

uint64_t state_key(int32_t time, int32_t robot, int32_t package) {
  return (static_cast<uint64_t>(time) << 44) | (static_cast<uint64_t>(robot) << 22) | static_cast<uint64_t>(package);
}

OptimalPath path_to(const std::vector<Node>& nodes, int32_t last) {
  OptimalPath path;
  for (int32_t at = last; at >= 0; at = nodes[static_cast<size_t>(at)].parent)
    path.push_back({nodes[static_cast<size_t>(at)].robot, nodes[static_cast<size_t>(at)].package});
  std::reverse(path.begin(), path.end());
  while (path.size() > 1 && path[path.size() - 1] == path[path.size() - 2]) path.pop_back();
  return path;
}

}  // namespace

int32_t robot_moves(const OptimalGrid& grid, const OptimalJob& job, const ConstraintTable& constraints, int32_t time,
                    OptimalStep at, std::array<RobotMove, 5>& moves) {
  const int32_t next = time + 1;
  int32_t count = 0;
  const bool pushes = job.estimate != nullptr;
  // Whether the package may stay where it is, for a wait or a step off it.
  const bool package_stays = !pushes || !constraints.forbids_cell(next, at.package);
  // A wait moves nothing, so only the cells are checked.
  if (package_stays && !constraints.forbids_cell(next, at.robot)) moves[count++] = {at.robot, at.package};
  for (int32_t direction = 0; direction < 4; ++direction) {
    const int32_t to = grid.next[static_cast<size_t>(at.robot)][static_cast<size_t>(direction)];
    if (to == OPTIMAL_NO_CELL) continue;
    if (constraints.forbids_cell(next, to) || constraints.forbids_move(next, at.robot, direction)) continue;
    if (!pushes) {
      moves[count++] = {to, to};
    } else if (to != at.package) {
      if (package_stays) moves[count++] = {to, at.package};
    } else {
      const int32_t ahead = grid.next[static_cast<size_t>(at.package)][static_cast<size_t>(direction)];
      if (ahead == OPTIMAL_NO_CELL || constraints.forbids_cell(next, ahead) ||
          constraints.forbids_move(next, at.package, direction))
        continue;
      moves[count++] = {to, ahead};
    }
  }
  if (!constraints.demands_at(next)) return count;
  int32_t kept = 0;
  for (int32_t k = 0; k < count; ++k)
    if (constraints.keeps_demands(next, moves[k].robot, moves[k].package)) moves[kept++] = moves[k];
  return kept;
}

LowLevelResult plan_one_robot(const OptimalGrid& grid, const OptimalJob& job, const ConstraintTable& constraints,
                              const OthersTable* others, double weight, int32_t budget,
                              const std::function<bool()>& halted, uint64_t most_expansions,
                              LowLevelScratch* scratch) {
  LowLevelResult result;
  LowLevelScratch own;
  LowLevelScratch& reused = scratch ? *scratch : own;
  // The cells it must leave: a bit is set once the robot stands off its cell at its time or later.
  const std::vector<LeaveCell>& leave = constraints.leave;
  const size_t leaves = leave.size();
  auto left_after = [&leave, leaves](uint16_t left, int32_t time, int32_t robot, int32_t package) {
    for (size_t k = 0; k < leaves; ++k)
      if (time >= leave[k].time && robot != leave[k].cell && package != leave[k].cell)
        left |= static_cast<uint16_t>(1u << k);
    return left;
  };
  // A state it stays on for ever leaves every cell it does not hold.
  auto leaves_all = [&leave, leaves](uint16_t left, int32_t robot, int32_t package) {
    for (size_t k = 0; k < leaves; ++k)
      if (!(left >> k & 1u) && (robot == leave[k].cell || package == leave[k].cell)) return false;
    return true;
  };
  // A body demanded on a cell at a time no body may stand on it: no path, found without a search.
  for (const auto& [time, cell] : constraints.must)
    if (constraints.forbids_cell(time, cell)) return result;
  // Per demand, each cell's walking distance to the demand's cell on the bare
  // map: a body moves a cell a step at most, so a state whose bodies are both
  // farther than the time left cannot meet the demand, and is not made.
  const std::vector<std::pair<int32_t, int32_t>>& demands = constraints.must;
  const auto cells = static_cast<size_t>(grid.cells());
  std::vector<const int32_t*>& reach = reused.reach_of;
  reach.clear();
  if (!demands.empty()) {
    if (reused.walk_cells != grid.cells()) {
      reused.walk_to.clear();
      reused.walk_entries = 0;
      reused.walk_cells = grid.cells();
    }
    auto fill = [&](int32_t* distance, int32_t target) {
      std::fill(distance, distance + cells, INT32_MAX);
      std::vector<int32_t>& queue = reused.queue;
      queue.assign(1, target);
      distance[target] = 0;
      for (size_t head = 0; head < queue.size(); ++head) {
        const int32_t cell = queue[head];
        for (const int32_t to : grid.next[static_cast<size_t>(cell)]) {
          if (to == OPTIMAL_NO_CELL || distance[to] != INT32_MAX) continue;
          distance[to] = distance[cell] + 1;
          queue.push_back(to);
        }
      }
    };
    for (const auto& [time, cell] : demands) {
      if (reused.walk_to.count(cell) || reused.walk_entries + cells > LowLevelScratch::MOST_WALK_ENTRIES) continue;
      fill(reused.walk_to.emplace(cell, std::vector<int32_t>(cells)).first->second.data(), cell);
      reused.walk_entries += cells;
    }
    // The demands on cells not kept get distances of this search alone.
    size_t alone = 0;
    for (const auto& [time, cell] : demands) alone += reused.walk_to.count(cell) ? 0 : 1;
    reused.demand_reach.resize(alone * cells);
    size_t made = 0;
    for (const auto& [time, cell] : demands) {
      const auto found = reused.walk_to.find(cell);
      if (found != reused.walk_to.end()) {
        reach.push_back(found->second.data());
        continue;
      }
      int32_t* distance = &reused.demand_reach[made++ * cells];
      fill(distance, cell);
      reach.push_back(distance);
    }
  }
  const size_t demand_count = demands.size();
  auto may_meet_demands = [&](int32_t time, int32_t robot, int32_t package) {
    for (size_t k = 0; k < demand_count; ++k) {
      if (demands[k].first < time) continue;
      const int32_t left = demands[k].first - time;
      const int32_t* distance = reach[k];
      if (distance[robot] > left && distance[package] > left) return false;
    }
    return true;
  };

  const int32_t start_package = job.estimate ? job.package : job.start;
  if (!demands.empty() && !may_meet_demands(0, job.start, start_package)) return result;
  const uint32_t start_estimate = job_estimate(grid, job, job.start, start_package);
  if (start_estimate == OPTIMAL_UNREACHABLE) return result;
  // From this time on neither constraints nor other robots change: a state's
  // future depends on its cells alone.
  const int32_t settled = std::min(OPTIMAL_MOST_TIME, std::max(constraints.last_time, others ? others->last_time : 0) + 1);

  std::vector<Node>& nodes = reused.nodes;
  nodes.clear();
  StateIndex index(reused);
  std::set<OpenKey> open;
  std::set<FocalKey> focal;
  auto meet_count = [&](int32_t time, int32_t robot, int32_t package) -> int32_t {
    if (!others) return 0;
    uint32_t count = others->bodies_at(time, robot);
    if (package != robot) count += others->bodies_at(time, package);
    return static_cast<int32_t>(count);
  };
  auto bound_of = [&](int32_t f_min) {
    const int32_t weighted = weight <= 1.0 ? f_min : static_cast<int32_t>(std::floor(weight * f_min + 1e-9));
    return std::max(weighted, budget);
  };
  auto focal_key = [&](int32_t at) {
    const Node& node = nodes[static_cast<size_t>(at)];
    return FocalKey{node.meetings, node.f, -node.time, at};
  };

  const bool one_order = weight <= 1.0 && budget <= 0;
  std::vector<HeapKey>& heap = reused.heap;
  heap.clear();
  auto push = [&heap](const HeapKey& key) {
    heap.push_back(key);
    std::push_heap(heap.begin(), heap.end(), std::greater<>());
  };
  auto pop = [&heap]() {
    std::pop_heap(heap.begin(), heap.end(), std::greater<>());
    heap.pop_back();
  };
  auto heap_key = [&](int32_t at) {
    const Node& node = nodes[static_cast<size_t>(at)];
    return HeapKey{static_cast<uint64_t>(static_cast<uint32_t>(node.f)) << 32 | static_cast<uint32_t>(node.meetings),
                   static_cast<uint64_t>(static_cast<uint32_t>(-node.time) ^ 0x80000000u) << 32 |
                       static_cast<uint32_t>(at)};
  };
  // Drops the entries left behind on top of the heap; whether any state is open.
  auto any_open = [&]() {
    if (!one_order) return !open.empty();
    while (!heap.empty()) {
      const HeapKey& top = heap.front();
      const Node& node = nodes[static_cast<size_t>(top.node())];
      if (!node.closed && top == heap_key(top.node())) return true;
      pop();
    }
    return false;
  };

  nodes.push_back({job.start, start_package, 0, static_cast<int32_t>(start_estimate),
                   meet_count(0, job.start, start_package), -1, false, left_after(0, 0, job.start, start_package), -1});
  index.try_emplace(state_key(0, job.start, start_package), 0);
  if (one_order) {
    push(heap_key(0));
  } else {
    open.insert({nodes[0].f, 0});
    focal.insert(focal_key(0));
  }
  int32_t bound = bound_of(nodes[0].f);

  std::array<RobotMove, 5> moves;
  while (any_open()) {
    if ((result.expansions & 1023) == 1023 && halted && halted()) {
      result.end = LowLevelEnd::Halted;
      return result;
    }
    if (result.expansions >= most_expansions) {
      result.end = LowLevelEnd::GaveUp;
      return result;
    }
    int32_t f_min = 0, at = 0;
    if (one_order) {
      f_min = heap.front().f();
      at = heap.front().node();
      pop();
    } else {
      f_min = open.begin()->f;
      at = focal.begin()->node;
      focal.erase(focal.begin());
      open.erase({nodes[static_cast<size_t>(at)].f, at});
    }
    const Node taken = nodes[static_cast<size_t>(at)];
    nodes[static_cast<size_t>(at)].closed = true;
    if (job_ends_at(job, constraints, taken.time, taken.robot, taken.package) &&
        leaves_all(taken.left, taken.robot, taken.package)) {
      result.end = LowLevelEnd::Found;
      result.path = path_to(nodes, at);
      result.cost = static_cast<int32_t>(result.path.size()) - 1;
      result.lower_bound = std::min(f_min, result.cost);
      return result;
    }
    ++result.expansions;
    if (taken.time < OPTIMAL_MOST_TIME) {
      const int32_t count = robot_moves(grid, job, constraints, taken.time, {taken.robot, taken.package}, moves);
      const int32_t time = taken.time + 1;
      for (int32_t k = 0; k < count; ++k) {
        const uint32_t estimate = job_estimate(grid, job, moves[k].robot, moves[k].package);
        if (estimate == OPTIMAL_UNREACHABLE) continue;
        if (!demands.empty() && !may_meet_demands(time, moves[k].robot, moves[k].package)) continue;
        const int32_t f = time + static_cast<int32_t>(estimate);
        const int32_t meetings = taken.meetings + meet_count(time, moves[k].robot, moves[k].package);
        const uint16_t left = left_after(taken.left, time, moves[k].robot, moves[k].package);
        const uint64_t key = state_key(std::min(time, settled), moves[k].robot, moves[k].package);
        const auto [found, fresh] = index.try_emplace(key, static_cast<int32_t>(nodes.size()));
        int32_t same = fresh ? -1 : *found;
        while (same >= 0 && nodes[static_cast<size_t>(same)].left != left) same = nodes[static_cast<size_t>(same)].twin;
        if (same < 0) {
          // A new state: it heads the chain of its time and cells.
          const int32_t twin = fresh ? -1 : *found;
          *found = static_cast<int32_t>(nodes.size());
          nodes.push_back({moves[k].robot, moves[k].package, time, f, meetings, at, false, left, twin});
        } else {
          Node& old = nodes[static_cast<size_t>(same)];
          // A settled state reached earlier, or as early with fewer meetings, replaces the old one.
          // A closed state is opened again only for a shorter way there, which a focal search may find late.
          const bool better = time < old.time || (time == old.time && meetings < old.meetings && !old.closed);
          if (!better) continue;
          if (!old.closed && !one_order) {
            open.erase({old.f, same});
            focal.erase(focal_key(same));
          }
          old = {moves[k].robot, moves[k].package, time, f, meetings, at, false, left, old.twin};
        }
        const int32_t made = same >= 0 ? same : *found;
        if (one_order) {
          push(heap_key(made));
          continue;
        }
        open.insert({f, made});
        if (f <= bound) focal.insert(focal_key(made));
      }
    }
    if (one_order || open.empty()) continue;
    // The cheapest open state may have grown dearer: what now lies within the bound joins the focal list.
    const int32_t raised = bound_of(open.begin()->f);
    if (raised > bound) {
      for (auto it = open.lower_bound({bound + 1, -1}); it != open.end() && it->f <= raised; ++it)
        focal.insert(focal_key(it->node));
      bound = raised;
    }
  }
  return result;
}
