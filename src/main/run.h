// The run driver: one run from the bytes of standard input to the bytes of
// standard output. run_document is the whole run without the streams (UTF-8
// check, reader, task preparation, coordinator, results, writer); run_process
// adds reading standard input, printing and the fatal-error exit.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "coordinator/coordinator.h"

inline constexpr int FATAL_EXIT_STATUS = 101;

// The run's single way of failing: one diagnostic carrying `description`.
struct RunFailure {
  std::string description;
};

// Returns the output document without its line feed, or the failure.
std::variant<std::string, RunFailure> run_document(std::string_view input_bytes, SearchStats* stats = nullptr);

// Reads descriptor 0 to its end, runs, prints to descriptor 1; returns the exit status.
int run_process();

// Opens any closed descriptor 0 to 2 on /dev/null and ignores SIGPIPE.
void prepare_process();

// The diagnostic line written to standard error for a failure.
std::string render_failure(const RunFailure& failure);
