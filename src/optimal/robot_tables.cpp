#include "optimal/robot_tables.h"

#include <algorithm>

void add_constraint(ConstraintTable& table, const OptimalConstraint& constraint) {
  table.last_time = std::max(table.last_time, constraint.time);
  if (constraint.span == ConstraintSpan::From) {
    int32_t& first = table.forever.try_emplace(constraint.cell, constraint.time).first->second;
    first = std::min(first, constraint.time);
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

uint32_t OthersTable::bodies_at(int32_t time, int32_t cell) const {
  uint32_t count = 0;
  if (time < last_time && !timed.empty()) {
    const auto found = timed.find((static_cast<uint64_t>(time) << 32) | static_cast<uint32_t>(cell));
    if (found != timed.end()) count += found->second;
  }
  if (!parked.empty()) {
    const auto found = parked.find(cell);
    if (found != parked.end())
      for (const int32_t since : found->second) count += since <= time ? 1 : 0;
  }
  return count;
}

void fill_others(OthersTable& table, const std::vector<const OptimalPath*>& paths, size_t skipped) {
  table.timed.clear();
  table.parked.clear();
  table.last_time = 0;
  for (size_t robot = 0; robot < paths.size(); ++robot) {
    if (robot == skipped || paths[robot] == nullptr) continue;
    const OptimalPath& path = *paths[robot];
    const auto end = static_cast<int32_t>(path.size()) - 1;
    table.last_time = std::max(table.last_time, end);
    for (int32_t time = 0; time < end; ++time) {
      const OptimalStep& step = path[static_cast<size_t>(time)];
      ++table.timed[(static_cast<uint64_t>(time) << 32) | static_cast<uint32_t>(step.robot)];
      if (step.package != step.robot)
        ++table.timed[(static_cast<uint64_t>(time) << 32) | static_cast<uint32_t>(step.package)];
    }
    const OptimalStep& last = path.back();
    table.parked[last.robot].push_back(end);
    if (last.package != last.robot) table.parked[last.package].push_back(end);
  }
}
