#include "planner/push_distances.h"

#include <algorithm>
#include <cstddef>

namespace {

size_t at(int32_t value) { return static_cast<size_t>(value); }

uint16_t one_more(uint16_t known) { return known >= PUSHES_CAP ? PUSHES_CAP : static_cast<uint16_t>(known + 1); }

// Keeps at most about 64 MiB of tables of `entries` values each, and always a few.
size_t table_limit(size_t entries) {
  return std::max<size_t>(4, (size_t{64} << 20) / std::max<size_t>(1, entries * sizeof(uint16_t)));
}

void fill_pushes(std::vector<uint16_t>& pushes, std::vector<int32_t>& queue, const GridIndex& index, int32_t goal) {
  const std::vector<int32_t>& neighbours = index.neighbours;
  const std::vector<uint8_t>& side_group = index.groups.side_group;
  pushes.assign(at(index.cells) * 4, PUSHES_UNREACHABLE);
  queue.clear();
  for (int32_t side = 0; side < 4; ++side) {
    if (neighbours[at(goal) * 4 + at(side)] == NO_CELL) continue;
    pushes[at(goal) * 4 + at(side)] = 0;
    queue.push_back(goal * 4 + side);
  }
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t state = queue[head];
    const int32_t package = state / 4;
    const int32_t side = state % 4;
    // The push that ended here came from the package on the robot's present
    // cell, with the robot one further cell in the same direction.
    const int32_t before = neighbours[at(package) * 4 + at(side)];
    const int32_t pusher = neighbours[at(before) * 4 + at(side)];
    if (pusher == NO_CELL) continue;
    const uint8_t group = side_group[at(before) * 4 + at(side)];
    const uint16_t next = one_more(pushes[at(state)]);
    for (int32_t other = 0; other < 4; ++other) {
      const size_t slot = at(before) * 4 + at(other);
      if (side_group[slot] != group || pushes[slot] != PUSHES_UNREACHABLE) continue;
      pushes[slot] = next;
      queue.push_back(before * 4 + other);
    }
  }
}

void fill_pairs(std::vector<uint16_t>& steps, std::vector<int32_t>& queue, const GridIndex& index, int32_t goal) {
  const std::vector<int32_t>& neighbours = index.neighbours;
  const int32_t cells = index.cells;
  steps.assign(at(cells) * at(cells), PUSHES_UNREACHABLE);
  queue.clear();
  for (int32_t robot = 0; robot < cells; ++robot) {
    if (robot == goal || !is_free_code(index, robot)) continue;
    steps[at(goal) * at(cells) + at(robot)] = 0;
    queue.push_back(goal * cells + robot);
  }
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t pair = queue[head];
    const int32_t package = pair / cells;
    const int32_t robot = pair % cells;
    const uint16_t next = one_more(steps[at(pair)]);
    for (int32_t direction = 0; direction < 4; ++direction) {
      const int32_t came_from = neighbours[at(robot) * 4 + at(direction)];
      if (came_from == NO_CELL) continue;
      // A plain step from a neighbour that is not the package's cell.
      if (came_from != package) {
        const size_t before = at(package) * at(cells) + at(came_from);
        if (steps[before] == PUSHES_UNREACHABLE) {
          steps[before] = next;
          queue.push_back(static_cast<int32_t>(before));
        }
      }
      // A push: the package stood on the robot's cell and went on in this direction.
      if (neighbours[at(robot) * 4 + at(opposite(direction))] == package) {
        const size_t before = at(robot) * at(cells) + at(came_from);
        if (steps[before] == PUSHES_UNREACHABLE) {
          steps[before] = next;
          queue.push_back(static_cast<int32_t>(before));
        }
      }
    }
  }
}

}  // namespace

const std::vector<uint16_t>& push_distances(GoalTables& cache, std::vector<int32_t>& queue, const GridIndex& index,
                                            int32_t goal) {
  if (const std::vector<uint16_t>* known = find_goal_table(cache, goal)) return *known;
  GoalTable& table = claim_goal_table(cache, goal, table_limit(at(index.cells) * 4));
  fill_pushes(table.values, queue, index, goal);
  return table.values;
}

const std::vector<uint16_t>& pair_distances(GoalTables& cache, std::vector<int32_t>& queue, const GridIndex& index,
                                            int32_t goal) {
  if (const std::vector<uint16_t>* known = find_goal_table(cache, goal)) return *known;
  GoalTable& table = claim_goal_table(cache, goal, table_limit(at(index.cells) * at(index.cells)));
  fill_pairs(table.values, queue, index, goal);
  return table.values;
}

const std::vector<uint16_t>* known_pair_distances(GoalTables& cache, int32_t goal) {
  return find_goal_table(cache, goal);
}
