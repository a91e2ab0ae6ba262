/*
 * Opens the record of a fleet run and turns it into the answer at the end. The start builds the
 * problem and, unless that already settled or halted the run, derives the goals, the first order
 * and the reservations from it. The steps then leave a plan, a proof or a halt in the record, and
 * the answer reads these in a fixed order of precedence.
 */
#include "fleet/fleet_state.h"

#include <utility>

#include "fleet/fleet_steps.h"

namespace {

// Robots with packages first, each group in ascending number.
std::vector<AgentId> first_order(const FleetProblem& problem) {
  std::vector<AgentId> order;
  for (size_t robot = 0; robot < problem.jobs.size(); ++robot)
    if (problem.jobs[robot].package != FLEET_NO_CELL) order.push_back(static_cast<AgentId>(robot));
  for (size_t robot = 0; robot < problem.jobs.size(); ++robot)
    if (problem.jobs[robot].package == FLEET_NO_CELL) order.push_back(static_cast<AgentId>(robot));
  return order;
}

// The answer of a run the halt ended before it found a plan.
void end_halted(FleetAnswer& answer, const Halt& halt) {
  const uint64_t count = answer.stats.attempts;
  const std::string when = count == 0   ? "before the first attempt was finished"
                           : count == 1 ? "after 1 attempt"
                                        : "after " + std::to_string(count) + " attempts";
  // The halted flag does not tell which cause ended the run, so the halt is asked again here; a
  // stop takes precedence over the deadline.
  if (halt.stopped()) {
    answer.outcome = FleetOutcome::Stopped;
    answer.reason = "the search was stopped " + when;
  } else {
    answer.outcome = FleetOutcome::TimeLimit;
    answer.reason = "the time limit was reached " + when;
  }
}

}  // namespace

bool bodies_start_on_free_cells(const FleetProblem& problem) {
  const auto free = [&](int32_t cell) {
    // The bound comes first because start cells off the map have indices past the end of the free
    // table.
    return cell < problem.grid.height * problem.grid.width && problem.grid.free[static_cast<size_t>(cell)];
  };
  for (const RobotJob& job : problem.jobs)
    if (!free(job.start) || (job.package != FLEET_NO_CELL && !free(job.package))) return false;
  return true;
}

FleetState start_fleet_state(const TaskList& tasks, const CellMap& map, const FleetOptions& options) {
  const Halt halt{options.deadline, options.stop};
  FleetProblem problem = build_fleet_problem(tasks, map, halt);
  // A problem proven to have no plan may hold robots without a goal cell,
  // and one cut short is not searched: neither gets the search's tables.
  const bool searched = !problem.impossible && !problem.halted;
  std::vector<uint8_t> goals = searched ? goals_of(problem) : std::vector<uint8_t>{};
  std::vector<AgentId> order = searched ? first_order(problem) : std::vector<AgentId>{};
  const int32_t cells = searched ? grid_size(problem.grid) : 0;
  // The record holds references to tasks, map and options, so these must outlive it. The goals,
  // order and cell count are taken beforehand, as the problem is moved away here.
  return FleetState{.tasks = tasks,
                    .map = map,
                    .options = options,
                    .halt = halt,
                    .problem = std::move(problem),
                    .goals = std::move(goals),
                    .order = std::move(order),
                    .cap = FIRST_CAP,
                    .reservations = empty_reservations(cells),
                    .random = SplitMix64{options.seed},
                    .next_report = std::chrono::steady_clock::now() + options.progress_every};
}

void keep_plan(FleetState& state) {
  // Starts from an empty list and appends in robot order, so the path at position i belongs to
  // robot i.
  state.plan.emplace();
  for (const IndexPath& path : state.paths) state.plan->push_back(to_path(state.problem.grid, path));
}

FleetAnswer answer_of(FleetState& state) {
  FleetAnswer answer;
  // A proof from the build comes before the halt, since the build can record a reason for one
  // robot and meet the halt at a later one. The statistics stay zero, as no search ran.
  if (state.problem.impossible) {
    answer.outcome = FleetOutcome::Impossible;
    answer.reason = *state.problem.impossible;
    return answer;
  }
  answer.stats = state.stats;
  if (state.plan) {
    answer.outcome = FleetOutcome::Plan;
    // Moves the paths out of the record, so it can give its answer only once.
    answer.paths = std::move(state.plan);
  } else if (state.impossible) {
    answer.outcome = FleetOutcome::Impossible;
    answer.reason = *state.impossible;
  } else if (state.halted || state.problem.halted) {
    end_halted(answer, state.halt);
  } else {
    // Reached when the orders ran out with no plan, proof or halt, which leaves open whether a
    // plan exists.
    answer.outcome = FleetOutcome::AttemptsSpent;
    answer.reason = "the budget of " + std::to_string(state.options.attempts) + " attempts was spent";
  }
  return answer;
}
