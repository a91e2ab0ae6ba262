/*
 * Calls the optional progress callback with attempt, planned and job counts, spacing calls by at
 * least the configured interval.
 */
#include "fleet/fleet_steps.h"

void report_progress(FleetState& state) {
  const FleetOptions& options = state.options;
  if (!options.progress) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < state.next_report) return;
  state.next_report = now + options.progress_every;
  options.progress({state.stats.attempts, state.planned, state.problem.jobs.size()});
}
