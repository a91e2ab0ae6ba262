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
#include "support/grid_rows.h"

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

// One planner call in words, for the message of a failed check: the map's
// size and rows, the cells and every constraint.
inline std::string describe_call(const CellMap& map, Cell start, std::optional<Cell> package, Cell goal,
                                 std::span<const Constraint> constraints) {
  auto append_cell = [](std::string& text, Cell c) {
    text += '(';
    text += std::to_string(c.row);
    text += ',';
    text += std::to_string(c.column);
    text += ')';
  };
  std::string text = "map ";
  text += std::to_string(map.height);
  text += 'x';
  text += std::to_string(map.width);
  for (int32_t r = 0; r < map.height; ++r) {
    text += ' ';
    for (int32_t c = 0; c < map.width; ++c) text += is_free(map, {r, c}) ? '.' : '#';
  }
  text += " start ";
  append_cell(text, start);
  if (package) {
    text += " package ";
    append_cell(text, *package);
  }
  text += " goal ";
  append_cell(text, goal);
  text += " constraints";
  for (const Constraint& c : constraints) {
    text += c.kind == ConstraintKind::Vertex ? " V" : " E";
    text += std::to_string(c.time);
    append_cell(text, c.cell);
    if (c.kind == ConstraintKind::Edge) append_cell(text, c.to);
  }
  return text;
}

// Lets test failures show steps as ((row,column),(row,column)).
inline void PrintTo(const Step& step, std::ostream* out) {
  *out << "((" << step.robot_cell.row << ',' << step.robot_cell.column << "),(" << step.package_cell.row << ','
       << step.package_cell.column << "))";
}
