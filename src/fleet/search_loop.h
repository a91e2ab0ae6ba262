// The best-first loop the fleet's timed searches share (one robot, or two
// together): the open list lowest priority first, then the later time, then
// the earlier node; a run ends at its first goal, at its expansion cap or at
// the halt; and the path back to a node of the scratch.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "fleet/halt.h"
#include "fleet/timed_search.h"

inline bool open_worse(const TimedScratch::Entry& a, const TimedScratch::Entry& b) {
  if (a.priority != b.priority) return a.priority > b.priority;
  if (a.time != b.time) return a.time < b.time;
  return a.node > b.node;
}

// A binary heap of entries, worst at the bottom.
inline bool open_empty(const std::vector<TimedScratch::Entry>& open) { return open.empty(); }

inline void open_push(std::vector<TimedScratch::Entry>& open, const TimedScratch::Entry& entry) {
  open.push_back(entry);
  std::push_heap(open.begin(), open.end(), open_worse);
}

inline TimedScratch::Entry open_pop(std::vector<TimedScratch::Entry>& open) {
  std::pop_heap(open.begin(), open.end(), open_worse);
  const TimedScratch::Entry entry = open.back();
  open.pop_back();
  return entry;
}

// The lists of TimedScratch::Open give up the same entries in the same order
// as that heap: the lowest list's best rank or the best entry outside,
// whichever open_worse puts first.
inline constexpr int64_t OPEN_WINDOW = 1024;

inline uint64_t open_rank(int32_t time, int32_t node) {
  return static_cast<uint64_t>(~static_cast<uint32_t>(time)) << 32 | static_cast<uint32_t>(node);
}

inline bool open_empty(const TimedScratch::Open& open) { return open.in_lists == 0 && open.outside.empty(); }

// Each list kept its largest size, but no two searches fill the same lists
// alike: a list grown past this is given back, so that the lists together
// hold about what one search needs and not the sum of every list's largest.
inline constexpr size_t OPEN_LIST_KEPT = size_t{1} << 10;

inline void open_clear(TimedScratch::Open& open) {
  // The lists below the lowest were emptied by taking entries off, not by a clear.
  for (size_t at = 0; at < open.highest; ++at) {
    std::vector<uint64_t>& list = open.lists[at];
    list.clear();
    if (list.capacity() > OPEN_LIST_KEPT) std::vector<uint64_t>().swap(list);
  }
  open.lowest = open.highest = open.in_lists = 0;
  open.outside.clear();
}

inline void open_push(TimedScratch::Open& open, const TimedScratch::Entry& entry) {
  // Into an empty list the window moves to the entry: where it lies changes no order.
  if (open_empty(open)) {
    open.base = entry.priority;
    open.lowest = static_cast<size_t>(OPEN_WINDOW);
  }
  const int64_t at = int64_t{entry.priority} - open.base;
  if (at < 0 || at >= OPEN_WINDOW) {
    open_push(open.outside, entry);
    return;
  }
  const auto index = static_cast<size_t>(at);
  if (open.lists.size() <= index) open.lists.resize(index + 1);
  std::vector<uint64_t>& list = open.lists[index];
  list.push_back(open_rank(entry.time, entry.node));
  std::push_heap(list.begin(), list.end(), std::greater<uint64_t>{});
  ++open.in_lists;
  open.lowest = std::min(open.lowest, index);
  open.highest = std::max(open.highest, index + 1);
}

inline TimedScratch::Entry open_pop(TimedScratch::Open& open) {
  if (open.in_lists == 0) return open_pop(open.outside);
  while (open.lists[open.lowest].empty()) ++open.lowest;
  std::vector<uint64_t>& list = open.lists[open.lowest];
  const uint64_t rank = list.front();
  const TimedScratch::Entry best{open.base + static_cast<int32_t>(open.lowest),
                                 static_cast<int32_t>(~static_cast<uint32_t>(rank >> 32)),
                                 static_cast<int32_t>(static_cast<uint32_t>(rank))};
  if (!open.outside.empty() && open_worse(best, open.outside.front())) return open_pop(open.outside);
  std::pop_heap(list.begin(), list.end(), std::greater<uint64_t>{});
  list.pop_back();
  --open.in_lists;
  return best;
}

// The steps from the start node to node `index`, following the parents.
inline IndexPath path_to(const TimedScratch& scratch, int32_t index) {
  IndexPath path;
  for (int32_t at = index; at >= 0; at = scratch.nodes[static_cast<size_t>(at)].parent) {
    const auto& node = scratch.nodes[static_cast<size_t>(at)];
    path.push_back({node.robot, node.package});
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// Takes nodes off `open` until `is_goal(index)` holds for one (Found, with
// `goal` its index), `expansions` reaches the cap (Capped) or the halt comes
// (Halted); `expand(index)` puts a node's successors on `open` with
// open_worse. An open list run dry is Exhausted. At the cap the node taken
// off goes back, so that `open` holds every node not expanded and a call with
// a higher cap goes on as one call with that cap would have.
template <class Open, class IsGoal, class Expand>
SearchEnd best_first(Open& open, uint64_t expansion_cap, const Halt& halt, uint64_t& expansions, int32_t& goal,
                     IsGoal is_goal, Expand expand) {
  while (!open_empty(open)) {
    const TimedScratch::Entry taken = open_pop(open);
    const int32_t index = taken.node;
    if (is_goal(index)) {
      goal = index;
      return SearchEnd::Found;
    }
    if (expansions >= expansion_cap) {
      open_push(open, taken);
      return SearchEnd::Capped;
    }
    if (halt.due_at(expansions)) return SearchEnd::Halted;
    ++expansions;
    expand(index);
  }
  return SearchEnd::Exhausted;
}

// `run` offers is_goal(node) and expand(index) over the scratch's nodes and
// open list, and `clipped`, set when it dropped a successor past the last
// time step: running out of states then proves nothing. `expanded` counts
// the expansions already made, for a search that goes on from its cap.
template <class Run>
TimedResult run_best_first(Run& run, TimedScratch& scratch, uint64_t expansion_cap, const Halt& halt,
                           uint64_t expanded = 0) {
  TimedResult result;
  result.expansions = expanded;
  int32_t goal = -1;
  result.end = best_first(
      scratch.open, expansion_cap, halt, result.expansions, goal,
      [&](int32_t index) { return run.is_goal(scratch.nodes[static_cast<size_t>(index)]); },
      [&](int32_t index) { run.expand(index); });
  if (result.end == SearchEnd::Found) result.path = path_to(scratch, goal);
  if (result.end == SearchEnd::Exhausted && run.clipped) result.end = SearchEnd::Capped;
  return result;
}
