// Packages that can never be moved: each push of each of them needs the cell
// behind it free for its robot and the cell ahead of it free, and walls and
// the other packages of the set rule out every push that could come first.
// Never names a package that some plan moves; may miss some that none does.
#pragma once

#include <cstdint>
#include <vector>

#include "fleet/fleet_grid.h"

// Per entry of `packages` (map indices; cells off the map are left out): 1 when it can never move.
std::vector<uint8_t> frozen_packages(const FleetGrid& grid, const std::vector<int32_t>& packages);
