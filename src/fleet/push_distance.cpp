#include "fleet/push_distance.h"

#include <algorithm>
#include <limits>

namespace {

// The side of the first window, centred on the goal.
constexpr int32_t FIRST_WINDOW_SIDE = 32;
// Expanded cells are dropped from the front of the queue once this many have gathered.
constexpr size_t QUEUE_DROP = 4096;

uint64_t weight(const FleetPushTable& table) {
  return table.values.capacity() * sizeof(uint16_t) + table.queue.capacity() * sizeof(int32_t);
}

void account(FleetPushTable& table) {
  const uint64_t now = weight(table);
  table.owner->bytes = table.owner->bytes - table.bytes + now;
  table.bytes = now;
}

// A package on `cell` can move at all only along a line through it with both neighbours free.
bool movable(const FleetGrid& grid, int32_t cell) {
  const uint8_t open = grid.open_sides[static_cast<size_t>(cell)];
  return (open & 3) == 3 || (open & 12) == 12;
}

size_t window_slot(const FleetPushTable& table, int32_t row, int32_t column) {
  return static_cast<size_t>(row - table.top) * static_cast<size_t>(table.columns) +
         static_cast<size_t>(column - table.left);
}

// Grows the window to hold (row, column), at least doubling a side it
// widens, within the map; false when that would pass the window's limit.
bool widen(FleetPushTable& table, const FleetGrid& grid, int32_t row, int32_t column) {
  int32_t top = table.top, bottom = table.top + table.rows, left = table.left, right = table.left + table.columns;
  if (row < top) top = std::max(0, std::min(row, top - table.rows));
  if (row >= bottom) bottom = std::min(grid.height, std::max(row + 1, bottom + table.rows));
  if (column < left) left = std::max(0, std::min(column, left - table.columns));
  if (column >= right) right = std::min(grid.width, std::max(column + 1, right + table.columns));
  const int64_t area = int64_t{bottom - top} * (right - left);
  if (area > table.window_most) return false;
  std::vector<uint16_t> values(static_cast<size_t>(area), static_cast<uint16_t>(FLEET_UNREACHABLE));
  const int32_t columns = right - left;
  for (int32_t r = 0; r < table.rows; ++r) {
    const auto from = table.values.begin() + static_cast<std::ptrdiff_t>(r) * table.columns;
    std::copy(from, from + table.columns,
              values.begin() + static_cast<std::ptrdiff_t>(table.top + r - top) * columns + (table.left - left));
  }
  table.values = std::move(values);
  table.top = top;
  table.left = left;
  table.rows = bottom - top;
  table.columns = columns;
  return true;
}

void start(FleetPushTable& table, const FleetGrid& grid) {
  const int32_t row = table.goal / grid.width, column = table.goal % grid.width;
  table.top = std::max(0, row - FIRST_WINDOW_SIDE / 2);
  table.left = std::max(0, column - FIRST_WINDOW_SIDE / 2);
  table.rows = std::min(grid.height, table.top + FIRST_WINDOW_SIDE) - table.top;
  table.columns = std::min(grid.width, table.left + FIRST_WINDOW_SIDE) - table.left;
  table.values.assign(static_cast<size_t>(table.rows) * static_cast<size_t>(table.columns),
                      static_cast<uint16_t>(FLEET_UNREACHABLE));
  table.values[window_slot(table, row, column)] = 0;
  table.queue.assign(1, table.goal);
  table.head = 0;
  table.started = true;
}

// Runs the search until `cell` is reached, the search runs out, the window is
// full or the halt comes (false then). Every cell of a value below the head's
// has been reached, so a cell not reached needs at least the head's value plus one.
bool advance(FleetPushTable& table, const FleetGrid& grid, int32_t cell, const Halt& halt) {
  if (!table.started) start(table, grid);
  uint64_t steps = 0;
  while (known_pushes(table, grid, cell) == FLEET_UNREACHABLE) {
    if (table.head == table.queue.size()) {
      table.done = true;
      break;
    }
    if (halt.due_at(++steps)) return false;
    const int32_t q = table.queue[table.head];
    const int32_t reached = std::min(known_pushes(table, grid, q) + 1, MOST_PUSHES);
    bool full = false;
    for (int direction = 0; direction < 4 && !full; ++direction) {
      // The package came to q from p, pushed away from `direction`'s side by a robot standing beyond p.
      const int32_t p = neighbour(grid, q, direction);
      if (p == FLEET_NO_CELL || neighbour(grid, p, direction) == FLEET_NO_CELL) continue;
      const int32_t row = p / grid.width, column = p % grid.width;
      if (row < table.top || row >= table.top + table.rows || column < table.left ||
          column >= table.left + table.columns) {
        if (!widen(table, grid, row, column)) {
          // q stays at the head: expanded again once the window may grow, it passes over what it reached now.
          table.stopped_at = reached;
          full = true;
          continue;
        }
      }
      uint16_t& value = table.values[window_slot(table, row, column)];
      if (value != FLEET_UNREACHABLE) continue;
      value = static_cast<uint16_t>(reached);
      table.queue.push_back(p);
    }
    if (full) break;
    ++table.head;
    ++table.owner->expanded;
    if (table.head >= QUEUE_DROP && table.head * 2 >= table.queue.size()) {
      table.queue.erase(table.queue.begin(), table.queue.begin() + static_cast<std::ptrdiff_t>(table.head));
      table.head = 0;
    }
  }
  account(table);
  return true;
}

}  // namespace

FleetPushTable& fleet_push_table(FleetPushTables& tables, int32_t goal) {
  auto& table = tables.by_goal[goal];
  if (!table) {
    table = std::make_unique<FleetPushTable>();
    table->goal = goal;
    table->owner = &tables;
    table->window_most = PUSH_WINDOW_LEAST_CELLS;
    table->last_use = ++tables.clock;
  }
  return *table;
}

int32_t search_pushes(FleetPushTable& table, const FleetGrid& grid, int32_t cell) {
  if (table.done || (cell != table.goal && !movable(grid, cell))) return FLEET_UNREACHABLE;
  if (table.stopped_at >= 0) return table.stopped_at;
  table.last_use = ++table.owner->clock;
  advance(table, grid, cell, Halt{});
  const int32_t value = known_pushes(table, grid, cell);
  if (table.owner->bytes > table.owner->most_bytes) evict_fleet_push_tables(*table.owner, &table);
  if (value != FLEET_UNREACHABLE || table.done) return value;
  return table.stopped_at;
}

bool settle_pushes(FleetPushTable& table, const FleetGrid& grid, int32_t cell, const Halt& halt, int32_t& value) {
  table.last_use = ++table.owner->clock;
  const int64_t most = table.window_most;
  table.window_most = std::numeric_limits<int64_t>::max();
  table.stopped_at = -1;
  if (cell < grid.height * grid.width && grid.free[static_cast<size_t>(cell)] && !table.done &&
      !advance(table, grid, cell, halt)) {
    table.window_most = most;
    return false;
  }
  table.window_most = std::max(most, PUSH_WINDOW_GROWTH * table.rows * table.columns);
  value = pushes_to_goal(table, grid, cell);
  if (table.owner->bytes > table.owner->most_bytes) evict_fleet_push_tables(*table.owner, &table);
  return true;
}

void evict_fleet_push_tables(FleetPushTables& tables, const FleetPushTable* keep) {
  std::vector<FleetPushTable*> held;
  for (auto& [goal, table] : tables.by_goal)
    if (table->bytes > 0 && table.get() != keep) held.push_back(table.get());
  std::sort(held.begin(), held.end(), [](const FleetPushTable* a, const FleetPushTable* b) { return a->last_use < b->last_use; });
  for (FleetPushTable* table : held) {
    if (tables.bytes <= tables.most_bytes / 4 * 3) break;
    std::vector<uint16_t>().swap(table->values);
    std::vector<int32_t>().swap(table->queue);
    table->head = 0;
    table->rows = table->columns = 0;
    table->started = table->done = false;
    table->stopped_at = -1;
    account(*table);
    ++tables.evictions;
  }
}
