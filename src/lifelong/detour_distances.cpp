/*
 * Delegates the search to the side tables and accepts its result only for an open, unwalled goal.
 */
#include "lifelong/detour_distances.h"

#include "lifelong/side_distances.h"

bool detour_table(DistanceTables& tables, int32_t goal, const std::vector<uint8_t>& walls, DistanceTable& table) {
  return fill_side_table_within(tables, goal, &walls, table) && is_open(*tables.map, goal) &&
         !walls[static_cast<size_t>(goal)];
}
