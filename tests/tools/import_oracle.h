// What the import tests compare the importer with, written without its push
// routes: the fewest pushes by a search over every (robot cell, package cell)
// pair, and the robot's walk on the map. Small maps only.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "documents/input.h"

inline std::string map_text(int height, int width, const std::string& rows) {
  return "type octile\nheight " + std::to_string(height) + "\nwidth " + std::to_string(width) + "\nmap\n" + rows;
}

struct OracleGrid {
  int32_t height = 0, width = 0;
  const GridRows* grid = nullptr;
  bool free(int32_t row, int32_t column) const {
    return row >= 0 && row < height && column >= 0 && column < width &&
           (*grid)[static_cast<size_t>(row)][static_cast<size_t>(column)] != "#";
  }
  int32_t index(int32_t row, int32_t column) const { return row * width + column; }
};

inline OracleGrid oracle_grid(const GridRows& grid) {
  return {static_cast<int32_t>(grid.size()), static_cast<int32_t>(grid[0].size()), &grid};
}

inline constexpr int32_t ORACLE_STEPS[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// The fewest pushes that bring the package onto the goal with the robot alone
// on the map, walking free of charge; none when no sequence of moves does.
inline std::optional<uint32_t> fewest_pushes(const GridRows& grid, const std::vector<int32_t>& robot,
                                             const std::vector<int32_t>& package, const std::vector<int32_t>& goal) {
  const OracleGrid g = oracle_grid(grid);
  const size_t cells = static_cast<size_t>(g.height * g.width);
  std::vector<uint32_t> pushes(cells * cells, UINT32_MAX);
  std::deque<size_t> open;
  const size_t first =
      static_cast<size_t>(g.index(robot[0], robot[1])) * cells + static_cast<size_t>(g.index(package[0], package[1]));
  pushes[first] = 0;
  open.push_back(first);
  while (!open.empty()) {
    const size_t state = open.front();
    open.pop_front();
    const auto r = static_cast<int32_t>(state / cells), p = static_cast<int32_t>(state % cells);
    if (p == g.index(goal[0], goal[1])) return pushes[state];
    for (const auto& d : ORACLE_STEPS) {
      const int32_t rr = r / g.width + d[0], rc = r % g.width + d[1];
      if (!g.free(rr, rc)) continue;
      int32_t next_package = p;
      uint32_t cost = 0;
      if (g.index(rr, rc) == p) {
        if (!g.free(rr + d[0], rc + d[1])) continue;
        next_package = g.index(rr + d[0], rc + d[1]);
        cost = 1;
      }
      const size_t next = static_cast<size_t>(g.index(rr, rc)) * cells + static_cast<size_t>(next_package);
      if (pushes[next] <= pushes[state] + cost) continue;
      pushes[next] = pushes[state] + cost;
      if (cost == 0) open.push_front(next);
      else open.push_back(next);
    }
  }
  return std::nullopt;
}

// The steps of the shortest walk on the map from one cell to another.
inline std::optional<uint32_t> walk_steps(const GridRows& grid, const std::vector<int32_t>& from,
                                          const std::vector<int32_t>& to) {
  const OracleGrid g = oracle_grid(grid);
  std::vector<uint32_t> steps(static_cast<size_t>(g.height * g.width), UINT32_MAX);
  std::deque<int32_t> open{g.index(from[0], from[1])};
  steps[static_cast<size_t>(open.front())] = 0;
  while (!open.empty()) {
    const int32_t cell = open.front();
    open.pop_front();
    if (cell == g.index(to[0], to[1])) return steps[static_cast<size_t>(cell)];
    for (const auto& d : ORACLE_STEPS) {
      const int32_t row = cell / g.width + d[0], column = cell % g.width + d[1];
      if (!g.free(row, column) || steps[static_cast<size_t>(g.index(row, column))] != UINT32_MAX) continue;
      steps[static_cast<size_t>(g.index(row, column))] = steps[static_cast<size_t>(cell)] + 1;
      open.push_back(g.index(row, column));
    }
  }
  return std::nullopt;
}
