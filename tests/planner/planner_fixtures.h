// Small helpers for the planner tests: maps written as text rows ('#' blocked,
// anything else free) and paths written as lists of cells.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "model/cell.h"
#include "planner/planner.h"
#include "planner/types.h"

inline CellMap map_of(const std::vector<std::string>& text) {
  GridRows rows;
  for (const std::string& line : text) {
    std::vector<std::string> row;
    for (char c : line) row.push_back(std::string(1, c));
    rows.push_back(row);
  }
  return build_cell_map(rows);
}

// One robot planned by `planner`, its statistics dropped.
inline std::optional<Path> plan_alone(const CellMap& map, Cell start, std::optional<Cell> package, Cell goal,
                                      std::span<const Constraint> constraints, Planner& planner) {
  PlannerStats stats;
  return plan_robot(planner, map, Task{start, package, goal}, constraints, stats);
}

// A path of a robot without a package.
inline Path idle_path(const std::vector<Cell>& cells) {
  Path path;
  for (Cell c : cells) path.push_back({c, c});
  return path;
}

// Lets test failures show steps as ((row,column),(row,column)).
inline void PrintTo(const Step& step, std::ostream* out) {
  *out << "((" << step.robot_cell.row << ',' << step.robot_cell.column << "),(" << step.package_cell.row << ','
       << step.package_cell.column << "))";
}
