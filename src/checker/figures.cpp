#include "checker/figures.h"

#include <algorithm>

void add_path(PlanFigures& figures, uint64_t steps) {
  ++figures.robots;
  figures.sum_of_path_lengths += steps;
  if (steps == 0) return;
  figures.sum_of_costs += steps - 1;
  figures.makespan = std::max(figures.makespan, steps - 1);
}

uint64_t cost_of_path_lengths(uint64_t path_lengths, uint64_t robots) {
  // Every path holds at least its start step, so a true sum of path lengths
  // is never below the robot count; the guard keeps a bad one from wrapping.
  return path_lengths > robots ? path_lengths - robots : 0;
}
