// Small random problems for property tests and the whole-run fuzz target:
// grids up to 8x8 with obstacles, 1 to 6 robots, some with packages, some
// cells off the map or blocked now and then; and crowded ones. Deterministic for a seed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/random.h"

// The generator's draws: a number in [0, bound) and a chance in percent.
inline int draw(SplitMix64& random, int bound) { return static_cast<int>(random.below(static_cast<uint64_t>(bound))); }
inline bool chance(SplitMix64& random, int percent) { return draw(random, 100) < percent; }

inline std::string random_problem(uint64_t seed) {
  SplitMix64 random{seed};
  const int height = 1 + draw(random, 8);
  const int width = 1 + draw(random, 8);
  const int obstacle_percent = draw(random, 35);
  std::string text = "{\"grid\":[";
  for (int row = 0; row < height; ++row) {
    text += row ? ",[" : "[";
    for (int column = 0; column < width; ++column) {
      if (column) text += ",";
      text += chance(random, obstacle_percent) ? "\"#\"" : "\".\"";
    }
    text += "]";
  }
  text += "],\"tasks\":[";
  const auto cell = [&] {
    // Now and then a cell just off the map, which the planner must pass on untouched.
    const int row = chance(random, 3) ? -1 : draw(random, height);
    const int column = chance(random, 3) ? width : draw(random, width);
    std::string text_of_cell = "[";
    text_of_cell += std::to_string(row);
    text_of_cell += ",";
    text_of_cell += std::to_string(column);
    text_of_cell += "]";
    return text_of_cell;
  };
  const int robots = 1 + draw(random, 6);
  const int package_percent = draw(random, 101);
  for (int robot = 0; robot < robots; ++robot) {
    if (robot) text += ",";
    text += "{\"robot\":";
    text += cell();
    if (chance(random, package_percent)) {
      text += ",\"package\":";
      text += cell();
    }
    text += ",\"goal\":";
    text += cell();
    text += "}";
  }
  text += "]}";
  return text;
}

// The rows of a "grid" member, one string a cell, appended to `text` after its opening bracket.
inline void append_grid_rows(std::string& text, const std::vector<char>& cells, int height, int width) {
  for (int row = 0; row < height; ++row) {
    text += row ? ",[" : "[";
    for (int column = 0; column < width; ++column) {
      text += column ? ",\"" : "\"";
      text += cells[static_cast<size_t>(row * width + column)];
      text += "\"";
    }
    text += "]";
  }
}

// Crowded grids without walls off the map: up to half the cells hold a robot or a package.
inline std::string dense_problem(uint64_t seed) {
  SplitMix64 random{seed};
  const int height = 3 + draw(random, 6), width = 3 + draw(random, 6);
  std::vector<char> cells(static_cast<size_t>(height * width), '.');
  for (char& cell : cells)
    if (chance(random, 12)) cell = '#';
  std::vector<int> open;
  for (int i = 0; i < height * width; ++i)
    if (cells[static_cast<size_t>(i)] == '.') open.push_back(i);
  for (size_t i = open.size(); i > 1; --i) std::swap(open[i - 1], open[random.next() % i]);
  // Appended piece by piece: GCC 12 reports a false overlap for chains of operator+ on strings.
  std::string text = "{\"grid\":[";
  const auto add_cell = [&](int index) {
    text.append("[").append(std::to_string(index / width)).append(",");
    text.append(std::to_string(index % width)).append("]");
  };
  append_grid_rows(text, cells, height, width);
  text += "],\"tasks\":[";
  size_t next = 0;
  const int robots = 1 + draw(random, std::max<int>(1, static_cast<int>(open.size()) / 4));
  for (int robot = 0; robot < robots && next + 2 <= open.size(); ++robot) {
    if (robot) text += ",";
    text += "{\"robot\":";
    add_cell(open[next++]);
    if (chance(random, 70)) {
      text += ",\"package\":";
      add_cell(open[next++]);
    }
    text += ",\"goal\":";
    add_cell(open[static_cast<size_t>(draw(random, static_cast<int>(open.size())))]);
    text += "}";
  }
  text += "]}";
  return text;
}
