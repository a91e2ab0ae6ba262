// The stream of tasks as the competition reveals them: the first
// `revealed_at_once` tasks of the file at the start, and the next of the file
// each time one is finished or skipped. A revealed task is checked at once: a
// task with a cell that is an obstacle, or whose package no pushes can bring
// from one errand to the next, is skipped (reported, counted apart). The
// revealed tasks that wait for a robot are kept in file order.
#pragma once

#include <cstdint>
#include <vector>

#include "lifelong/distance_tables.h"
#include "lifelong/world.h"

enum class TaskPhase : uint8_t { Hidden, Waiting, Assigned, Finished, Skipped };

struct TaskStream {
  const std::vector<std::vector<int32_t>>* tasks = nullptr;
  std::vector<TaskPhase> phase;                     // per task of the file
  std::vector<std::vector<int32_t>> pushes_after;   // per task: pushes from errand i to the last, once revealed
  // Whether pushes_after is counted; else it holds zeros and a task is only checked to be doable,
  // which on a big map costs far less than counting every leg.
  bool push_counts = true;
  std::vector<int32_t> waiting;                     // revealed tasks without a robot, ascending
  size_t next = 0;                                  // the first task not yet revealed
  uint64_t finished = 0;
  uint64_t skipped = 0;
};

TaskStream start_stream(const std::vector<std::vector<int32_t>>& tasks);

// Takes in the tasks added at the end of the stream's list since it was started or last extended.
void extend_stream(TaskStream& stream);

// Reveals tasks until `count` of them are revealed and not finished (or the file ends).
void reveal(TaskStream& stream, DistanceTables& tables, size_t count, int64_t step, std::vector<Event>& events);

// A finished task (delivered or visited) makes room for the next of the file.
void finish(TaskStream& stream, int32_t task);
