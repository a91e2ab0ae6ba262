#include "coordinator/coordinator.h"
std::optional<std::vector<Path>> cbs_search(const TaskList& tasks, const CellMap&, SearchStats*) {
  if (tasks.empty()) return std::vector<Path>{};
  return std::nullopt;
}
