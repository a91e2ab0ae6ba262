/*
 * Files one robot's constraints into look-up tables and counts the bodies of the other robots per
 * time and cell. add_constraint merges one constraint at a time into whatever the table already
 * holds, routing each span to the arrays, sets or lists that the look-ups read. fill_others
 * instead rebuilds its table on each call, but reuses its storage, so it first undoes exactly what
 * the previous call recorded.
 */
#include "optimal/robot_tables.h"

#include <algorithm>

namespace {

// Makes the per-cell vertex arrays reach `cell`.
void reach_cell(ConstraintTable& table, int32_t cell) {
  // The four arrays grow together, so the look-ups test only the size of vertex_cells. The fill
  // values mean no prohibition: INT32_MAX is never reached and -1 lies before every time.
  const size_t size = static_cast<size_t>(cell) + 1;
  if (table.vertex_cells.size() >= size) return;
  table.vertex_cells.resize(size, 0);
  table.vertex_early.resize(size, 0);
  table.forever.resize(size, INT32_MAX);
  table.latest.resize(size, -1);
}

}  // namespace

void add_constraint(ConstraintTable& table, const OptimalConstraint& constraint) {
  table.last_time = std::max(table.last_time, constraint.time);
  const auto cell = static_cast<size_t>(constraint.cell);
  if (constraint.span == ConstraintSpan::From) {
    reach_cell(table, constraint.cell);
    table.vertex_cells[cell] |= ConstraintTable::VERTEX_FOREVER;
    // The earlier start covers the later one: From 9 and then From 5 leaves 5.
    table.forever[cell] = std::min(table.forever[cell], constraint.time);
    return;
  }
  if (constraint.span == ConstraintSpan::Must) {
    table.must.emplace_back(constraint.time, constraint.cell);
    return;
  }
  if (constraint.span == ConstraintSpan::Leave) {
    // Off the cell at some time from t on follows from off it at some time from a later t.
    for (LeaveCell& held : table.leave) {
      if (held.cell != constraint.cell) continue;
      held.time = std::max(held.time, constraint.time);
      return;
    }
    table.leave.push_back({constraint.cell, constraint.time});
    return;
  }
  if (constraint.edge) {
    if (table.edge_cells.size() <= cell) table.edge_cells.resize(cell + 1, 0);
    table.edge_cells[cell] = 1;
    // Direction takes bits 0 and 1, the cell bits 2 to 23, the time those above, so time 3, cell
    // 5, direction 2 gives (3 << 24) + 22. forbids_move must pack its key the same way.
    table.edge.insert((static_cast<uint64_t>(constraint.time) << 24) | static_cast<uint64_t>(constraint.cell) << 2 |
                      static_cast<uint64_t>(constraint.direction));
    return;
  }
  const int32_t until = constraint.span == ConstraintSpan::Range ? constraint.until : constraint.time;
  table.last_time = std::max(table.last_time, until);
  reach_cell(table, constraint.cell);
  table.vertex_cells[cell] |= ConstraintTable::VERTEX_TIMED;
  for (int32_t time = constraint.time; time <= until; ++time) {
    // A range from 62 to 65 sets bits 62 and 63 here and puts times 64 and 65 into the hash set.
    if (time < ConstraintTable::EARLY_TIMES)
      table.vertex_early[cell] |= uint64_t{1} << time;
    else
      table.vertex.insert((static_cast<uint64_t>(time) << 32) | static_cast<uint32_t>(constraint.cell));
  }
  table.latest[cell] = std::max(table.latest[cell], until);
}

// Dense tables of bodies per time and cell up to this many entries (32 MiB).
constexpr size_t MOST_DENSE_ENTRIES = size_t{1} << 24;

void fill_others(OthersTable& table, int32_t cells, const std::vector<const OptimalPath*>& paths, size_t skipped) {
  // Clearing only the entries written last time spares a sweep over the whole table. They are
  // plain indices, so this works even when the number of cells changes below.
  for (const size_t entry : table.dense_set) table.dense[entry] = 0;
  table.dense_set.clear();
  table.timed.clear();
  for (const int32_t cell : table.parked_cells) table.parked[static_cast<size_t>(cell)].clear();
  table.parked_cells.clear();
  if (table.cells != cells) {
    table.cells = cells;
    table.parked.assign(static_cast<size_t>(cells), {});
  }
  table.last_time = 0;
  for (size_t robot = 0; robot < paths.size(); ++robot)
    if (robot != skipped && paths[robot] != nullptr)
      table.last_time = std::max(table.last_time, static_cast<int32_t>(paths[robot]->size()) - 1);
  // The row of last_time itself is not needed, since by then every path has parked: paths of 4 and
  // 6 steps give last_time 5 and rows 0 to 4.
  const size_t entries = static_cast<size_t>(table.last_time) * static_cast<size_t>(cells);
  table.use_dense = entries <= MOST_DENSE_ENTRIES;
  if (table.use_dense && table.dense.size() < entries) table.dense.resize(entries, 0);
  for (size_t robot = 0; robot < paths.size(); ++robot) {
    if (robot == skipped || paths[robot] == nullptr) continue;
    const OptimalPath& path = *paths[robot];
    const auto end = static_cast<int32_t>(path.size()) - 1;
    auto count = [&](int32_t time, int32_t cell) {
      if (!table.use_dense) {
        ++table.timed[(static_cast<uint64_t>(time) << 32) | static_cast<uint32_t>(cell)];
        return;
      }
      const size_t entry = static_cast<size_t>(time) * static_cast<size_t>(cells) + static_cast<size_t>(cell);
      // Only the step up from 0 is recorded, so each entry is listed once.
      if (table.dense[entry]++ == 0) table.dense_set.push_back(entry);
    };
    for (int32_t time = 0; time < end; ++time) {
      const OptimalStep& step = path[static_cast<size_t>(time)];
      count(time, step.robot);
      if (step.package != step.robot) count(time, step.package);
    }
    const OptimalStep& last = path.back();
    auto park = [&](int32_t cell) {
      std::vector<int32_t>& times = table.parked[static_cast<size_t>(cell)];
      if (times.empty()) table.parked_cells.push_back(cell);
      times.push_back(end);
    };
    // A path must have at least one step. Its last one is counted here and not in the loop above,
    // or bodies_at would count it twice.
    park(last.robot);
    if (last.package != last.robot) park(last.package);
  }
}
