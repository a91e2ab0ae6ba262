// One robot's path through a window among the robots planned before it: A*
// over (step, robot cell, package cell, stage) that keeps off every cell and
// swap the reservations hold and off the cells of the robots not planned
// yet, and ends at the window's last step wherever the robot then stands:
// the path whose end is estimated nearest to finishing the task. A robot
// pushes its package by stepping onto it; a package reaching its last errand
// leaves the map at the next step. When the expansions or the time run out
// before the window's end is reached, the path is the best one found
// followed by waits when those are free, or else waits from the start, which
// are always free; so a search never fails.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "lifelong/distance_tables.h"
#include "lifelong/window_reservations.h"

struct WindowJob {
  WindowStep start;                                  // the robot's cells at step 0
  const std::vector<int32_t>* errands = nullptr;     // none for a robot without a task
  int32_t stage = 0;                                 // the next errand to reach
  int32_t pending = NOWHERE;                         // the cell where its package will appear, kept clear
  const std::vector<int32_t>* pushes_after = nullptr;  // pushes from errand i to the last
  std::vector<const DistanceTable*> pushes;          // per stage from `stage` on: push distances to its errand
  const DistanceTable* approach = nullptr;           // walking distances to `approach_cell`
  int32_t approach_cell = NOWHERE;                   // the package's cell, the pending cell or the visit
};

struct SearchBudget {
  uint64_t expansions = 0;  // per robot
  uint64_t* remaining = nullptr;  // shared by every robot of the window, or null
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

enum class WindowEnd { Reached, Cut, Halted };

struct WindowResult {
  WindowPath path;  // window + 1 steps
  WindowEnd end = WindowEnd::Reached;
  uint64_t expansions = 0;
};

struct WindowScratch {
  struct Node {
    int32_t time;
    int32_t robot;
    int32_t package;
    int32_t stage;
    int32_t parent;
  };
  struct Entry {
    int64_t f;
    int32_t time;
    uint32_t node;
  };
  std::vector<Node> nodes;
  std::vector<Entry> open;
  std::vector<uint64_t> seen;  // open addressing, 0 where free
  std::vector<size_t> seen_used;
};

// The path of a robot that waits where it stands, its delivered package gone after step 0.
WindowPath waiting_path(const WindowJob& job, int32_t window);

WindowResult window_search(const CompetitionMap& map, const WindowJob& job, const WindowReservations& reservations,
                           const SearchBudget& budget, WindowScratch& scratch);
