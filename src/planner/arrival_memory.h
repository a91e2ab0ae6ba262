// The arrival time of the last path found for each task (start, package,
// goal), kept across calls: the next call for the same robot, with one more
// constraint, usually arrives at the same time or a little later, which makes
// it a good first limit for a bounded push search. Only a guess: a wrong one
// costs time, never changes a result.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/cell.h"

struct Arrival {
  Cell start;
  Cell package;
  Cell goal;
  int32_t time = 0;
};

struct ArrivalMemory {
  std::vector<Arrival> arrivals;
};

inline std::optional<int32_t> recall_arrival(const ArrivalMemory& memory, Cell start, Cell package, Cell goal) {
  for (const Arrival& a : memory.arrivals)
    if (a.start == start && a.package == package && a.goal == goal) return a.time;
  return std::nullopt;
}

inline void remember_arrival(ArrivalMemory& memory, Cell start, Cell package, Cell goal, int32_t time) {
  for (Arrival& a : memory.arrivals) {
    if (a.start == start && a.package == package && a.goal == goal) {
      a.time = time;
      return;
    }
  }
  memory.arrivals.push_back({start, package, goal, time});
}
