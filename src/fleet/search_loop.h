// The best-first loop the fleet's timed searches share (one robot, or two
// together): the open list lowest priority first, then the later time, then
// the earlier node; a run ends at its first goal, at its expansion cap or at
// the halt; and the path back to a node of the scratch.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fleet/halt.h"
#include "fleet/timed_search.h"

inline bool open_worse(const TimedScratch::Entry& a, const TimedScratch::Entry& b) {
  if (a.priority != b.priority) return a.priority > b.priority;
  if (a.time != b.time) return a.time < b.time;
  return a.node > b.node;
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
template <class IsGoal, class Expand>
SearchEnd best_first(std::vector<TimedScratch::Entry>& open, uint64_t expansion_cap, const Halt& halt,
                     uint64_t& expansions, int32_t& goal, IsGoal is_goal, Expand expand) {
  while (!open.empty()) {
    std::pop_heap(open.begin(), open.end(), open_worse);
    const TimedScratch::Entry taken = open.back();
    const int32_t index = taken.node;
    open.pop_back();
    if (is_goal(index)) {
      goal = index;
      return SearchEnd::Found;
    }
    if (expansions >= expansion_cap) {
      open.push_back(taken);
      std::push_heap(open.begin(), open.end(), open_worse);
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
