// Places robots, packages and goals on the free cells of a map, deterministically
// from a seed (SplitMix64, no library distributions, so the same seed gives the
// same problem everywhere). Every placed cell is distinct; a package is placed
// only where its robot can push it onto its goal on the empty map, within the
// request's limits on the pushes and on the robot's walk to its package. A
// robot without a package gets its start as goal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "model/cell.h"
#include "model/task.h"

struct PlacementRequest {
  uint32_t robots = 0;
  uint32_t packages = 0;  // how many of the robots get a package, at most `robots`
  uint64_t seed = 0;
  // The fewest pushes that bring a package onto its goal on the empty map, at most this.
  std::optional<uint32_t> max_pushes;
  // The steps a robot walks on the map from its start onto its package's cell, at most this.
  std::optional<uint32_t> robot_radius;
};

// Fails with a sentence when there are too few free cells or no push route is found.
std::variant<TaskList, std::string> place_tasks(const CellMap& map, const PlacementRequest& request);
