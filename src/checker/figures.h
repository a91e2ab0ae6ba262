// The figures of a plan, in the units every program reports them in. The sum
// of costs counts each robot's moves and waits, step 0 not counted, as the
// checker and the field count it; the sum of path lengths counts every step,
// step 0 included, so it is the sum of costs plus one per robot; the makespan
// is the last time step of the longest path. A bound is always given in the
// unit of the figure it bounds.
#pragma once

#include <cstdint>

struct PlanFigures {
  uint64_t robots = 0;
  uint64_t sum_of_costs = 0;
  uint64_t sum_of_path_lengths = 0;
  uint64_t makespan = 0;
};

// Counts one robot's path of `steps` steps, step 0 included. A path of no
// steps (a robot the plan leaves out) costs nothing.
void add_path(PlanFigures& figures, uint64_t steps);

// A sum of path lengths of `robots` robots as the sum of costs it amounts to:
// each robot's start step taken off.
uint64_t cost_of_path_lengths(uint64_t path_lengths, uint64_t robots);
