// One path per robot as the checker reads a plan document's entries: robot
// i's entry is named "i" and holds its steps in order.
#pragma once

#include <string>
#include <vector>

#include "checker/plan_check.h"
#include "planner/types.h"

inline std::vector<ResultEntry> plan_entries(const std::vector<Path>& paths) {
  std::vector<ResultEntry> entries;
  for (size_t robot = 0; robot < paths.size(); ++robot) {
    ResultEntry entry{std::to_string(robot), {}};
    for (const Step& step : paths[robot])
      entry.steps.push_back({CellPair{step.robot_cell.row, step.robot_cell.column},
                             CellPair{step.package_cell.row, step.package_cell.column}});
    entries.push_back(std::move(entry));
  }
  return entries;
}
