/*
 * Plans two robots together, as one best-first search over time and the four cells they and their
 * packages hold, among the fixed paths in the reservations. Each state taken from the open list is
 * expanded by pairing every move of one robot with every move of the other; the reservations rule
 * out moves of a single robot, and `meet` rules out pairs. What remains goes through `add`, which
 * drops hopeless and repeated states and queues the rest. The two paths are read back through the
 * parent links, so they have equal length.
 */
#include "fleet/pair_search.h"

#include <algorithm>
#include <array>
#include <vector>

#include "fleet/robot_moves.h"
#include "fleet/search_loop.h"
#include "fleet/seen_set.h"

namespace {

// Packed states: 16 bits of time and 12 bits for each of the four cells.
constexpr int32_t PAIR_CELL_BITS = 12;
constexpr int32_t PAIR_LAST_TIME = (1 << 16) - 2;

struct Node {
  int32_t time;
  std::array<int32_t, 4> cells;  // first robot, its package, second robot, its package
  int32_t parent;
};

// One robot's move from its cells: where robot and package stand after it.
struct Move {
  int32_t robot;
  int32_t package;
};

struct Run {
  const FleetGrid& grid;
  std::array<const RobotJob*, 2> jobs;
  const Reservations& reservations;
  const SearchLimits& limits;
  // From this time on states that differ only in time share a key: with a latest claim of 10 it is
  // 11, and times 11 and 15 count as the same. Without this, waiting would make new states up to
  // the last time step.
  int32_t settle_time;
  std::vector<Node> nodes{};
  std::vector<TimedScratch::Entry> open{};
  std::vector<uint64_t> keys{};  // open addressing, NO_KEY where free (a time below 2^16 - 1 never packs to it)
  size_t used = 0;
  bool clipped = false;  // a state past the last time step was dropped

  // Both robots must be able to end at the same time step; one that is done early stays in the
  // search and may still have to make way.
  bool is_goal(const Node& node) const {
    return path_may_end(reservations, *jobs[0], limits.keep_clear, node.time, node.cells[0], node.cells[1]) &&
           path_may_end(reservations, *jobs[1], limits.keep_clear, node.time, node.cells[2], node.cells[3]);
  }

  // Every cell must be below 4096, or it would spill into its neighbour's bits. Time 5 with cells
  // 1, 2, 3, 4 packs to 5 << 48 | 1 << 36 | 2 << 24 | 3 << 12 | 4.
  static uint64_t key_of(int32_t time, const std::array<int32_t, 4>& cells) {
    uint64_t key = static_cast<uint64_t>(time);
    for (const int32_t cell : cells) key = (key << PAIR_CELL_BITS) | static_cast<uint64_t>(cell);
    return key;
  }

  // True when the key was not in the set; puts it there.
  bool insert(uint64_t key) {
    // Keeps the table at most half full, so probing always meets a free slot. The size starts at
    // 65536 and doubles, staying a power of two as the mask requires; the 32769th key makes it
    // 131072.
    if ((used + 1) * 2 > keys.size()) {
      std::vector<uint64_t> old = std::move(keys);
      keys.assign(std::max<size_t>(1 << 16, old.size() * 2), NO_KEY);
      used = 0;
      for (const uint64_t k : old)
        if (k != NO_KEY) insert(k);
    }
    const size_t mask = keys.size() - 1;
    for (size_t slot = seen_slot(key, mask);; slot = (slot + 1) & mask) {
      if (keys[slot] == key) return false;
      if (keys[slot] == NO_KEY) {
        keys[slot] = key;
        ++used;
        return true;
      }
    }
  }

  void add(int32_t time, const std::array<int32_t, 4>& cells, int32_t parent) {
    if (time > PAIR_LAST_TIME) {
      clipped = true;
      return;
    }
    // The longer of the two robots' remaining steps.
    int32_t estimate = 0;
    for (size_t member = 0; member < 2; ++member) {
      const RobotJob& job = *jobs[member];
      if (job.package == FLEET_NO_CELL) continue;
      const int32_t moves = moves_to_goal(grid, job, cells[2 * member], cells[2 * member + 1]);
      // One package that cannot reach its goal makes the whole state useless, whatever the other
      // robot can do.
      if (moves == NO_WAY) return;
      // A package cannot settle on its goal before the last claim there has passed: at time 3,
      // with 4 moves left and a last claim at 9, the estimate is max(4, 9 + 1 - 3) = 7.
      estimate = std::max({estimate, moves, reservations.last_claim[static_cast<size_t>(job.goal)] + 1 - time});
    }
    // Before `settle_time` equal keys mean equal times, so the state dropped here is no better
    // than the one already queued.
    if (!insert(key_of(std::min(time, settle_time), cells))) return;
    nodes.push_back({time, cells, parent});
    open.push_back({time + estimate, time, static_cast<int32_t>(nodes.size()) - 1});
    std::push_heap(open.begin(), open.end(), open_worse);
  }

  bool free_at(int32_t time, int32_t cell) const { return occupant(reservations, time, cell) < 0; }
  bool no_swap(int32_t time, int32_t from, int32_t to) const { return swapper(reservations, time, from, to) < 0; }

  // The moves of one member from its cells at `time` that keep off the reservations.
  void moves_of(size_t member, int32_t time, int32_t robot, int32_t package, std::vector<Move>& moves) const {
    moves.clear();
    const bool pushing = jobs[member]->package != FLEET_NO_CELL;
    const int32_t next = time + 1;
    const auto may_wait = [&] { return free_at(next, robot) && (!pushing || free_at(next, package)); };
    const auto may_enter = [&](int32_t from, int32_t to) { return free_at(next, to) && no_swap(next, from, to); };
    const auto package_may_stay = [&] { return free_at(next, package); };
    const auto keep = [&](int32_t to_robot, int32_t to_package) { moves.push_back({to_robot, to_package}); };
    for_each_move(grid, pushing, robot, package, may_wait, may_enter, package_may_stay, may_enter, keep);
  }

  // Whether one robot's step (cells `from` to `to`) meets the other's (`other_from` to `other_to`):
  // a shared cell after the step, or a cell of one moving onto a cell of the
  // other that moves onto the cell it left.
  static bool meet(const std::array<int32_t, 2>& from, const std::array<int32_t, 2>& to,
                   const std::array<int32_t, 2>& other_from, const std::array<int32_t, 2>& other_to) {
    for (const int32_t a : to)
      for (const int32_t b : other_to)
        if (a == b) return true;
    const auto holds = [](const std::array<int32_t, 2>& cells, int32_t cell) {
      return cells[0] == cell || cells[1] == cell;
    };
    // Following is allowed, swapping is not: 5 to 6 while the other goes 6 to 7 passes, but 5 to 6
    // while the other goes 6 to 5 meets.
    for (size_t i = 0; i < 2; ++i)
      if (from[i] != to[i] && holds(other_from, to[i]) && holds(other_to, from[i])) return true;
    for (size_t i = 0; i < 2; ++i)
      if (other_from[i] != other_to[i] && holds(from, other_to[i]) && holds(to, other_from[i])) return true;
    return false;
  }

  void expand(int32_t index, std::vector<Move>& first, std::vector<Move>& second) {
    // A copy, since `add` appends to `nodes` and may move its storage while the loops still need
    // these cells.
    const Node node = nodes[static_cast<size_t>(index)];
    moves_of(0, node.time, node.cells[0], node.cells[1], first);
    moves_of(1, node.time, node.cells[2], node.cells[3], second);
    const std::array<int32_t, 2> from_a{node.cells[0], node.cells[1]}, from_b{node.cells[2], node.cells[3]};
    for (const Move& a : first) {
      for (const Move& b : second) {
        const std::array<int32_t, 2> to_a{a.robot, a.package}, to_b{b.robot, b.package};
        if (meet(from_a, to_a, from_b, to_b)) continue;
        add(node.time + 1, {a.robot, a.package, b.robot, b.package}, index);
      }
    }
  }
};

}  // namespace

PairResult pair_search(const FleetGrid& grid, const RobotJob& first, const RobotJob& second,
                       const Reservations& reservations, const SearchLimits& limits) {
  PairResult result;
  // A pair turned away by the size and table checks ends as Capped, which leaves open whether a
  // plan exists; Exhausted means there is none.
  result.end = SearchEnd::Capped;
  if (grid_size(grid) >= (1 << PAIR_CELL_BITS) || grid.height * grid.width > STATE_TABLE_MOST_CELLS) return result;
  for (const RobotJob* job : {&first, &second})
    if (job->package != FLEET_NO_CELL && (!job->states || job->package >= grid.height * grid.width)) return result;
  result.end = SearchEnd::Exhausted;
  // A goal on which another path parks for good can never take the package, so no search is
  // needed.
  for (const RobotJob* job : {&first, &second})
    if (job->package != FLEET_NO_CELL && reservations.parked_since[static_cast<size_t>(job->goal)] != NEVER)
      return result;
  Run run{grid, {&first, &second}, reservations, limits, reservations.latest_claim + 1};
  // A robot without a package gets its start as package cell, so that all four cells can be packed
  // and compared.
  const auto package_of = [](const RobotJob& job) { return job.package == FLEET_NO_CELL ? job.start : job.package; };
  run.add(0, {first.start, package_of(first), second.start, package_of(second)}, -1);
  std::vector<Move> first_moves, second_moves;
  int32_t goal = -1;
  result.end = best_first(
      run.open, limits.expansions, limits.halt, result.expansions, goal,
      [&](int32_t index) { return run.is_goal(run.nodes[static_cast<size_t>(index)]); },
      [&](int32_t index) { run.expand(index, first_moves, second_moves); });
  if (result.end == SearchEnd::Found) {
    for (int32_t at = goal; at >= 0; at = run.nodes[static_cast<size_t>(at)].parent) {
      const Node& step = run.nodes[static_cast<size_t>(at)];
      result.first.push_back({step.cells[0], step.cells[1]});
      result.second.push_back({step.cells[2], step.cells[3]});
    }
    std::reverse(result.first.begin(), result.first.end());
    std::reverse(result.second.begin(), result.second.end());
  }
  // A state dropped for its time might have led to a plan, so running out of states proves nothing
  // then.
  if (result.end == SearchEnd::Exhausted && run.clipped) result.end = SearchEnd::Capped;
  return result;
}
