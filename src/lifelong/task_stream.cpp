/*
 * Moves tasks from hidden to waiting, skipped or finished, with counters that tell how many are
 * open. reveal takes tasks in file order and has legs check each one; finish makes room that the
 * next call of reveal fills. The task list is held by pointer and must outlive the stream, and
 * extend_stream must follow any growth of it before reveal runs, which indexes phase and
 * pushes_after by task.
 */
#include "lifelong/task_stream.h"

#include <algorithm>
#include <optional>

namespace {

// The pushes from each errand to the last, or none when some leg cannot be pushed.
std::optional<std::vector<int32_t>> legs(DistanceTables& tables, const std::vector<int32_t>& errands, bool counted) {
  for (const int32_t cell : errands)
    if (!is_open(*tables.map, cell)) return std::nullopt;
  std::vector<int32_t> after(errands.size(), 0);
  if (is_visit(errands)) return after;
  // Runs from the back because each entry builds on the one after it: legs of 5 and 3 pushes give
  // {8, 3, 0}.
  for (size_t i = errands.size() - 1; i-- > 0;) {
    if (!counted) {
      if (!push_reachable(tables, errands[i], errands[i + 1])) return std::nullopt;
      continue;
    }
    const auto pushes = push_length(tables, errands[i], errands[i + 1]);
    if (!pushes) return std::nullopt;
    after[i] = after[i + 1] + *pushes;
  }
  return after;
}

size_t open_tasks(const TaskStream& stream) {
  return static_cast<size_t>(stream.next - stream.finished - stream.skipped);
}

}  // namespace

TaskStream start_stream(const std::vector<std::vector<int32_t>>& tasks) {
  TaskStream stream;
  stream.tasks = &tasks;
  stream.phase.assign(tasks.size(), TaskPhase::Hidden);
  stream.pushes_after.resize(tasks.size());
  return stream;
}

void extend_stream(TaskStream& stream) {
  stream.phase.resize(stream.tasks->size(), TaskPhase::Hidden);
  stream.pushes_after.resize(stream.tasks->size());
}

void reveal(TaskStream& stream, DistanceTables& tables, size_t count, int64_t step, std::vector<Event>& events) {
  while (open_tasks(stream) < count && stream.next < stream.tasks->size()) {
    const int32_t task = static_cast<int32_t>(stream.next++);
    events.push_back({step, EventKind::Revealed, task, -1});
    auto after = legs(tables, (*stream.tasks)[static_cast<size_t>(task)], stream.push_counts);
    if (!after) {
      stream.phase[static_cast<size_t>(task)] = TaskPhase::Skipped;
      ++stream.skipped;
      events.push_back({step, EventKind::Skipped, task, -1});
      // A skipped task does not count as open, so the loop goes on to the next one.
      continue;
    }
    stream.pushes_after[static_cast<size_t>(task)] = std::move(*after);
    stream.phase[static_cast<size_t>(task)] = TaskPhase::Waiting;
    // Since next only grows, appending keeps the list ascending.
    stream.waiting.push_back(task);
  }
}

void finish(TaskStream& stream, int32_t task) {
  stream.phase[static_cast<size_t>(task)] = TaskPhase::Finished;
  stream.pushes_after[static_cast<size_t>(task)].clear();
  ++stream.finished;
}
