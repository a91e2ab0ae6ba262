#include "scenario/scenario_tasks.h"

#include <array>
#include <vector>

#include "scenario/push_route.h"

namespace {

constexpr int32_t ROW_STEP[4] = {-1, 1, 0, 0};
constexpr int32_t COLUMN_STEP[4] = {0, 0, -1, 1};

Cell beside(Cell cell, int side) { return {cell.row + ROW_STEP[side], cell.column + COLUMN_STEP[side]}; }

struct ReadRow {
  ScenarioRow row;
  // For each side of the package: the fewest pushes onto the goal when the
  // robot starts there with a push, none when that push leads nowhere.
  std::array<std::optional<uint32_t>, 4> pushes;
  bool reachable = false;
  // Found without a side to push from among the rows kept with it: never kept again.
  bool sideless = false;
};

ReadRow measured(PushRoutes& routes, const CellMap& map, const ScenarioRow& row) {
  ReadRow read{row, {}, false, false};
  for (int side = 0; side < 4; ++side) {
    auto& pushes = read.pushes[static_cast<size_t>(side)];
    if (!is_free(map, beside(row.start, side))) continue;
    // From `side` the robot pushes the package to the cell opposite and
    // stands on the package's old cell.
    const Cell pushed_to = beside(row.start, side ^ 1);
    if (row.start == row.goal) pushes = 0;
    else if (is_free(map, pushed_to))
      if (auto rest = push_distance(routes, row.start, pushed_to, row.goal)) pushes = *rest + 1;
    read.reachable = read.reachable || pushes.has_value();
  }
  return read;
}

// Cells marked for one pass over the rows, unmarked cheaply before the next.
struct CellMarks {
  std::vector<uint8_t> marked;
  std::vector<size_t> set;
  bool operator[](size_t cell) const { return marked[cell] != 0; }
  void mark(size_t cell) {
    if (marked[cell] == 0) set.push_back(cell);
    marked[cell] = 1;
  }
  void unmark(size_t cell) { marked[cell] = 0; }
  void clear() {
    for (size_t cell : set) marked[cell] = 0;
    set.clear();
  }
};

}  // namespace

std::variant<ScenarioTasks, BenchmarkFileError> scenario_tasks(const CellMap& map, ScenarioCursor& rows,
                                                               std::optional<uint64_t> wanted) {
  PushRoutes routes = prepare_push_routes(map);
  std::vector<ReadRow> read;
  bool ended = false;
  CellMarks occupied{std::vector<uint8_t>(map.free.size(), 0), {}};
  CellMarks goal_taken = occupied;
  // Each pass keeps the first rows that can be used; a row that then finds
  // no side to push from is left out for good and the pass starts again, so
  // every pass leaves out one row more and the passes end.
  for (;;) {
    ScenarioTasks made;
    occupied.clear();
    goal_taken.clear();
    // Every package cell is taken before any robot is placed, so that no
    // robot lands on the package of a later row.
    std::vector<size_t> kept;  // indices into `read`
    for (size_t next = 0; !wanted || kept.size() < *wanted; ++next) {
      if (next == read.size()) {
        if (ended) break;
        auto row = next_scenario_row(rows, map);
        if (auto* bad = std::get_if<BenchmarkFileError>(&row)) return *bad;
        const auto& got = std::get<std::optional<ScenarioRow>>(row);
        if (!got) {
          ended = true;
          break;
        }
        read.push_back(measured(routes, map, *got));
      }
      const ReadRow& candidate = read[next];
      const auto package = static_cast<size_t>(cell_index(map, candidate.row.start));
      const auto goal = static_cast<size_t>(cell_index(map, candidate.row.goal));
      if (candidate.sideless) ++made.no_side;
      else if (occupied[package] || goal_taken[goal]) ++made.cell_taken;
      else if (!candidate.reachable) ++made.unreachable;
      else {
        occupied.mark(package);
        goal_taken.mark(goal);
        kept.push_back(next);
      }
    }
    made.rows_read = read.size();
    bool complete = true;
    for (size_t index : kept) {
      ReadRow& candidate = read[index];
      const Cell package = candidate.row.start;
      std::optional<int> best;
      for (int side = 0; side < 4; ++side) {
        const auto& pushes = candidate.pushes[static_cast<size_t>(side)];
        if (!pushes || occupied[static_cast<size_t>(cell_index(map, beside(package, side)))]) continue;
        if (!best || *pushes < *candidate.pushes[static_cast<size_t>(*best)]) best = side;
      }
      if (!best) {
        // The robots after it may stand where this package would have been.
        occupied.unmark(static_cast<size_t>(cell_index(map, package)));
        candidate.sideless = true;
        complete = false;
        continue;
      }
      occupied.mark(static_cast<size_t>(cell_index(map, beside(package, *best))));
      made.tasks.push_back(Task{beside(package, *best), package, candidate.row.goal});
    }
    if (complete) return made;
  }
}
