/*
 * Returns the reason found while building the problem; an empty answer proves nothing.
 */
#include "fleet/fleet.h"
#include "fleet/fleet_problem.h"

std::optional<std::string> fleet_proof_of_no_plan(const TaskList& tasks, const CellMap& map) {
  return build_fleet_problem(tasks, map).impossible;
}
