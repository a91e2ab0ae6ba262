// Small random problems for property tests and the whole-run fuzz target:
// grids up to 8x8 with obstacles, 1 to 6 robots, some with packages, some
// cells off the map or blocked now and then. Deterministic for a seed.
#pragma once

#include <cstdint>
#include <string>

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
