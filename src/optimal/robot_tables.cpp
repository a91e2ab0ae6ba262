#include "optimal/robot_tables.h"

#include <algorithm>

void add_constraint(ConstraintTable& table, const OptimalConstraint& constraint) {
  table.last_time = std::max(table.last_time, constraint.time);
  if (constraint.span == ConstraintSpan::From) {
    int32_t& first = table.forever.try_emplace(constraint.cell, constraint.time).first->second;
    first = std::min(first, constraint.time);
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
  std::vector<uint8_t>& marked = constraint.edge ? table.edge_cells : table.vertex_cells;
  if (marked.size() <= static_cast<size_t>(constraint.cell)) marked.resize(static_cast<size_t>(constraint.cell) + 1, 0);
  marked[static_cast<size_t>(constraint.cell)] = 1;
  if (constraint.edge) {
    table.edge.insert((static_cast<uint64_t>(constraint.time) << 24) | static_cast<uint64_t>(constraint.cell) << 2 |
                      static_cast<uint64_t>(constraint.direction));
    return;
  }
  const int32_t until = constraint.span == ConstraintSpan::Range ? constraint.until : constraint.time;
  table.last_time = std::max(table.last_time, until);
  for (int32_t time = constraint.time; time <= until; ++time)
    table.vertex.insert((static_cast<uint64_t>(time) << 32) | static_cast<uint32_t>(constraint.cell));
  int32_t& latest = table.latest.try_emplace(constraint.cell, until).first->second;
  latest = std::max(latest, until);
}

// Dense tables of bodies per time and cell up to this many entries (32 MiB).
constexpr size_t MOST_DENSE_ENTRIES = size_t{1} << 24;

void fill_others(OthersTable& table, int32_t cells, const std::vector<const OptimalPath*>& paths, size_t skipped) {
  for (const size_t entry : table.dense_set) table.dense[entry] = 0;
  table.dense_set.clear();
  table.timed.clear();
  for (const auto& [cell, times] : table.parked) table.parked_cells[static_cast<size_t>(cell)] = 0;
  table.parked.clear();
  if (table.cells != cells) {
    table.cells = cells;
    table.parked_cells.assign(static_cast<size_t>(cells), 0);
  }
  table.last_time = 0;
  for (size_t robot = 0; robot < paths.size(); ++robot)
    if (robot != skipped && paths[robot] != nullptr)
      table.last_time = std::max(table.last_time, static_cast<int32_t>(paths[robot]->size()) - 1);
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
      if (table.dense[entry]++ == 0) table.dense_set.push_back(entry);
    };
    for (int32_t time = 0; time < end; ++time) {
      const OptimalStep& step = path[static_cast<size_t>(time)];
      count(time, step.robot);
      if (step.package != step.robot) count(time, step.package);
    }
    const OptimalStep& last = path.back();
    table.parked[last.robot].push_back(end);
    table.parked_cells[static_cast<size_t>(last.robot)] = 1;
    if (last.package != last.robot) {
      table.parked[last.package].push_back(end);
      table.parked_cells[static_cast<size_t>(last.package)] = 1;
    }
  }
}
