// The best-first loop the fleet's two timed searches share: the open list of
// the scratch, lowest priority first, then the later time, then the earlier
// node; a run ends at its first goal, at its expansion cap or, looking at the
// clock every 256 expansions, at its deadline.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

#include "fleet/timed_search.h"

inline bool open_worse(const TimedScratch::Entry& a, const TimedScratch::Entry& b) {
  if (a.priority != b.priority) return a.priority > b.priority;
  if (a.time != b.time) return a.time < b.time;
  return a.node > b.node;
}

// `run` offers is_goal(node), path_to(index) and expand(index), which puts
// successors on the open list with open_worse.
template <class Run>
TimedResult run_best_first(Run& run, TimedScratch& scratch, uint64_t expansion_cap,
                           const std::optional<std::chrono::steady_clock::time_point>& deadline) {
  TimedResult result;
  while (!scratch.open.empty()) {
    std::pop_heap(scratch.open.begin(), scratch.open.end(), open_worse);
    const int32_t index = scratch.open.back().node;
    scratch.open.pop_back();
    const TimedScratch::Node node = scratch.nodes[static_cast<size_t>(index)];
    if (run.is_goal(node)) {
      result.end = SearchEnd::Found;
      result.path = run.path_to(index);
      return result;
    }
    if (result.expansions >= expansion_cap) {
      result.end = SearchEnd::Capped;
      return result;
    }
    if ((result.expansions & 255) == 0 && deadline && std::chrono::steady_clock::now() >= *deadline) {
      result.end = SearchEnd::TimedOut;
      return result;
    }
    ++result.expansions;
    run.expand(index);
  }
  return result;
}
