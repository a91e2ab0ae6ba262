/*
 * Copies each robot's path into an output entry and frees the path at once, so that the two forms
 * of the whole answer never coexist.
 */
#include "main/results.h"

#include <string>

std::optional<std::vector<ResultEntry>> build_results(std::optional<std::vector<Path>>&& solution) {
  if (!solution) return std::nullopt;
  std::vector<ResultEntry> results;
  results.reserve(solution->size());
  for (size_t robot = 0; robot < solution->size(); ++robot) {
    Path& path = (*solution)[robot];
    ResultEntry entry;
    entry.key = std::to_string(robot);
    entry.steps.reserve(path.size());
    for (const Step& step : path)
      entry.steps.push_back({CellPair{step.robot_cell.row, step.robot_cell.column},
                             CellPair{step.package_cell.row, step.package_cell.column}});
    // Swapping with an empty path gives the storage back, which clearing would keep.
    Path().swap(path);
    results.push_back(std::move(entry));
  }
  solution.reset();
  return results;
}
