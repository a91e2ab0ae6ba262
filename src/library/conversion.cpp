/*
 * Converts between the public records and the internal ones, cell by cell and step by step.
 * planning_problem copies the tasks first and then builds the map from whichever grid form the
 * problem holds, text rows or a bitmap, passing on the first refusal as an Error. The
 * result_entries overloads share result_entry and differ in where the keys come from.
 */
#include "library/conversion.h"

#include <string>
#include <utility>

#include "documents/task_preparation.h"

namespace {

Cell internal_cell(pushplan::Cell cell) { return {cell.row, cell.column}; }

pushplan::Cell public_cell(Cell cell) { return {cell.row, cell.column}; }

CellPair cell_pair(pushplan::Cell cell) { return {cell.row, cell.column}; }

ResultEntry result_entry(std::string key, const std::vector<pushplan::Step>& steps) {
  ResultEntry entry{.key = std::move(key), .steps = {}};
  entry.steps.reserve(steps.size());
  for (const pushplan::Step& step : steps) entry.steps.push_back({cell_pair(step.robot), cell_pair(step.package)});
  return entry;
}

std::variant<CellMap, pushplan::Error> rows_map(const GridRows& rows) {
  if (auto why = check_grid(rows)) return pushplan::Error{*why};
  return build_cell_map(rows);
}

std::variant<CellMap, pushplan::Error> bitmap_map(const pushplan::BlockedBitmap& bitmap) {
  // Has to come before the casts to unsigned below, where a height of -1 would turn into a huge
  // number.
  if (bitmap.height < 0 || bitmap.width < 0)
    return pushplan::Error{"the bitmap is " + std::to_string(bitmap.height) + " x " + std::to_string(bitmap.width) +
                           " cells, but a grid's height and width are never negative"};
  if (bitmap.height == 0) return pushplan::Error{"the grid has no rows, but there are tasks to plan on it"};
  if (auto why = check_grid_size(static_cast<uint64_t>(bitmap.height), static_cast<uint64_t>(bitmap.width)))
    return pushplan::Error{*why};
  const size_t cells = static_cast<size_t>(bitmap.height) * static_cast<size_t>(bitmap.width);
  // The loop below reads one flag for each cell, so a shorter bitmap would be read past its end. A
  // 3 x 4 grid needs exactly 12 flags.
  if (bitmap.blocked.size() != cells)
    return pushplan::Error{"the bitmap holds " + std::to_string(bitmap.blocked.size()) + " flags, but a grid of " +
                           std::to_string(bitmap.height) + " x " + std::to_string(bitmap.width) + " cells needs " +
                           std::to_string(cells)};
  CellMap map{.height = bitmap.height, .width = bitmap.width, .free = std::vector<uint8_t>(cells)};
  // The meaning flips here: a flag of 0 becomes free = 1, and any other value becomes 0.
  for (size_t index = 0; index < cells; ++index) map.free[index] = bitmap.blocked[index] == 0 ? 1 : 0;
  return map;
}

}  // namespace

std::variant<PlanningProblem, pushplan::Error> planning_problem(const pushplan::Problem& problem) {
  PlanningProblem planning;
  planning.tasks.reserve(problem.tasks.size());
  for (const pushplan::Task& task : problem.tasks) {
    Task internal{.start = internal_cell(task.robot), .package = std::nullopt, .goal = internal_cell(task.goal)};
    if (task.package) internal.package = internal_cell(*task.package);
    planning.tasks.push_back(internal);
  }
  // A problem without robots is never planned on, so its grid is not checked.
  if (planning.tasks.empty()) return planning;
  auto map = std::holds_alternative<GridRows>(problem.grid)
                 ? rows_map(std::get<GridRows>(problem.grid))
                 : bitmap_map(std::get<pushplan::BlockedBitmap>(problem.grid));
  if (auto* why = std::get_if<pushplan::Error>(&map)) return *why;
  planning.map = std::move(std::get<CellMap>(map));
  return planning;
}

pushplan::RobotPath public_path(const Path& path) {
  pushplan::RobotPath steps;
  steps.reserve(path.size());
  for (const Step& step : path) steps.push_back({public_cell(step.robot_cell), public_cell(step.package_cell)});
  return steps;
}

// A robot's key is its index in decimal, so the first path gets "0" and the order of `plan`
// decides which robot each path belongs to.
std::vector<ResultEntry> result_entries(const std::vector<pushplan::RobotPath>& plan) {
  std::vector<ResultEntry> entries;
  entries.reserve(plan.size());
  for (size_t robot = 0; robot < plan.size(); ++robot)
    entries.push_back(result_entry(std::to_string(robot), plan[robot]));
  return entries;
}

// Keys are kept as given, in the given order. Duplicate or unknown keys pass through unchanged and
// are left to whoever reads the entries.
std::vector<ResultEntry> result_entries(const std::vector<pushplan::PlanEntry>& entries) {
  std::vector<ResultEntry> converted;
  converted.reserve(entries.size());
  for (const pushplan::PlanEntry& entry : entries) converted.push_back(result_entry(entry.key, entry.steps));
  return converted;
}
