// The run driver: one run from the bytes of standard input to the bytes of
// standard output. run_document is the whole run without the streams (UTF-8
// check, reader, task preparation, coordinator, results, writer), made of
// read_problem, plan_problem and answer_document, which a benchmark may call
// one by one to read the coordinator's statistics; run_process adds reading
// standard input, printing and the fatal-error exit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "coordinator/coordinator.h"
#include "model/cell.h"
#include "model/task.h"

inline constexpr int FATAL_EXIT_STATUS = 101;

// The run's single way of failing: one diagnostic carrying `description`.
struct RunFailure {
  std::string description;
};

// The problem as the coordinator takes it; `map` is left empty when there are
// no tasks, since the grid of a problem without robots is never looked at.
struct PlanningProblem {
  TaskList tasks;
  CellMap map;
};

// A document that passed reading: its grid as the rows it holds.
struct ReadDocument {
  GridRows grid;
  TaskList tasks;
};

// The UTF-8 check, the reader, the task preparation and, when there are
// tasks, the grid check.
std::variant<ReadDocument, RunFailure> read_document(std::string_view input_bytes);

// read_document, and the cell map of the grid when there are tasks.
std::variant<PlanningProblem, RunFailure> read_problem(std::string_view input_bytes);

// The coordinator's answer; with no robots there is nothing to plan.
std::optional<std::vector<Path>> plan_problem(const PlanningProblem& problem, CoordinatorStats* stats = nullptr);

// The output document of an answer, without its line feed.
std::string answer_document(std::optional<std::vector<Path>>&& solution);

// Returns the output document without its line feed, or the failure.
std::variant<std::string, RunFailure> run_document(std::string_view input_bytes);

// Reads descriptor 0 to its end, runs, prints to descriptor 1; returns the exit status.
int run_process();

// Opens any closed descriptor 0 to 2 on /dev/null and ignores SIGPIPE.
void prepare_process();

// The diagnostic line written to standard error for a failure.
std::string render_failure(const RunFailure& failure);
