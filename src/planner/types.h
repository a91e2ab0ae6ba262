// The values that cross between the planner and the coordinator: a Step is a
// robot's situation at one time step, a Path is a never-empty array of steps
// (step t at time t), and a Constraint forbids one robot, and its package, a
// cell at a time step (Vertex) or a move arriving at a time step (Edge).
#pragma once

#include <cstdint>
#include <vector>

#include "model/cell.h"

struct Step {
  Cell robot_cell;
  Cell package_cell;  // the robot's cell again for a robot without a package
  friend bool operator==(const Step&, const Step&) = default;
};

using Path = std::vector<Step>;

enum class ConstraintKind : uint32_t { Vertex = 0, Edge = 1 };

struct Constraint {
  ConstraintKind kind = ConstraintKind::Vertex;
  int32_t time = 0;  // for an Edge, the step at which the forbidden move arrives
  Cell cell;         // Vertex: the forbidden cell; Edge: the cell the move leaves (its `from`)
  Cell to;           // Edge only: the cell the move enters
  friend bool operator==(const Constraint&, const Constraint&) = default;
};

inline Constraint vertex_constraint(int32_t time, Cell cell) { return {ConstraintKind::Vertex, time, cell, {}}; }
inline Constraint edge_constraint(int32_t time, Cell from, Cell to) { return {ConstraintKind::Edge, time, from, to}; }
