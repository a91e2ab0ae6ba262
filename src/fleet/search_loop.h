// The best-first loop the fleet's two timed searches share: the open list of
// the scratch, lowest priority first, then the later time, then the earlier
// node; a run ends at its first goal, at its expansion cap or at the halt;
// and the path back to a node.
#pragma once

#include <algorithm>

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

// `run` offers is_goal(node) and expand(index), which puts successors on the
// open list with open_worse, and `clipped`, set when it dropped a successor
// past the last time step: running out of states then proves nothing.
template <class Run>
TimedResult run_best_first(Run& run, TimedScratch& scratch, uint64_t expansion_cap, const Halt& halt) {
  TimedResult result;
  while (!scratch.open.empty()) {
    std::pop_heap(scratch.open.begin(), scratch.open.end(), open_worse);
    const int32_t index = scratch.open.back().node;
    scratch.open.pop_back();
    const TimedScratch::Node node = scratch.nodes[static_cast<size_t>(index)];
    if (run.is_goal(node)) {
      result.end = SearchEnd::Found;
      result.path = path_to(scratch, index);
      return result;
    }
    if (result.expansions >= expansion_cap) {
      result.end = SearchEnd::Capped;
      return result;
    }
    if (halt.due_at(result.expansions)) {
      result.end = SearchEnd::Halted;
      return result;
    }
    ++result.expansions;
    run.expand(index);
  }
  if (run.clipped) result.end = SearchEnd::Capped;
  return result;
}
