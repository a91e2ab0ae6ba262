// Small random problems for property tests and the whole-run fuzz target:
// grids up to 8x8 with obstacles, 1 to 6 robots, some with packages, some
// cells off the map or blocked now and then. Deterministic for a seed.
#pragma once

#include <cstdint>
#include <string>

struct SplitMix64 {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int bound) { return static_cast<int>(next() % static_cast<uint64_t>(bound)); }
  bool chance(int percent) { return below(100) < percent; }
};

inline std::string random_problem(uint64_t seed) {
  SplitMix64 random{seed};
  const int height = 1 + random.below(8);
  const int width = 1 + random.below(8);
  const int obstacle_percent = random.below(35);
  std::string text = "{\"grid\":[";
  for (int row = 0; row < height; ++row) {
    text += row ? ",[" : "[";
    for (int column = 0; column < width; ++column) {
      if (column) text += ",";
      text += random.chance(obstacle_percent) ? "\"#\"" : "\".\"";
    }
    text += "]";
  }
  text += "],\"tasks\":[";
  const auto cell = [&] {
    // Now and then a cell just off the map, which the planner must pass on untouched.
    const int row = random.chance(3) ? -1 : random.below(height);
    const int column = random.chance(3) ? width : random.below(width);
    std::string text_of_cell = "[";
    text_of_cell += std::to_string(row);
    text_of_cell += ",";
    text_of_cell += std::to_string(column);
    text_of_cell += "]";
    return text_of_cell;
  };
  const int robots = 1 + random.below(6);
  const int package_percent = random.below(101);
  for (int robot = 0; robot < robots; ++robot) {
    if (robot) text += ",";
    text += "{\"robot\":";
    text += cell();
    if (random.chance(package_percent)) {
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
