// The statistics file of pushplan-solve: one CSV row per run, appended, with
// the header written when the file is new or empty. Fields that hold commas
// or quotes are quoted.
#pragma once

#include <optional>
#include <string>

#include "solve/solve_run.h"

std::string stats_header();

std::string stats_row(const std::string& instance, const SolveFigures& figures, uint64_t peak_memory_kib);

// The failure's description, or none when the row was appended.
std::optional<std::string> append_stats(const std::string& path, const std::string& row);
