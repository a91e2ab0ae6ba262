// Which sides of a cell stay connected once that cell is taken out of the map:
// a depth-first search over the free cells gives every cell its entry order,
// subtree end and low point, so that for a package on cell p the cells where
// the robot can stand split into the groups it can walk between without
// crossing p. Built once per map; cells are numbered row * width + column.
#pragma once

#include <cstdint>
#include <vector>

#include "planner/call_stop.h"
#include "planner/cell_code.h"

inline constexpr uint8_t NO_SIDE = 0xFF;

struct SideGroups {
  std::vector<int32_t> component;    // per free cell: the first cell of its connected part; NO_CELL if blocked
  std::vector<int32_t> order;        // depth-first entry number
  std::vector<int32_t> subtree_end;  // one past the largest entry number below the cell
  std::vector<int32_t> low;          // smallest entry number reachable from the subtree by one back edge
  std::vector<int32_t> parent;       // depth-first parent, NO_CELL for a root
  std::vector<uint8_t> side_group;  // 4 per cell: the smallest side in the same group, NO_SIDE if that side is not free
};

// `neighbours` holds 4 entries per cell (action order up, down, left, right):
// the neighbouring cell when it is free, NO_CELL otherwise. False when `stop`
// (looked at as a search does) ended the build first, leaving `groups` unusable.
bool build_side_groups(SideGroups& groups, const std::vector<uint8_t>& free, const std::vector<CellCode>& neighbours,
                       int32_t cells, CallStop* stop = nullptr);

// The side of free cell `around` whose group holds free cell `cell` (cell != around),
// or NO_SIDE when the two lie in different connected parts of the map.
uint8_t side_group_of(const SideGroups& groups, const std::vector<CellCode>& neighbours, CellCode around,
                      CellCode cell);
