// Result assembly: turns the coordinator's answer (one path per robot, or
// none) into the `results` value of the output document, keyed by the decimal
// robot number in ascending robot order.
#pragma once

#include <optional>
#include <vector>

#include "documents/output.h"
#include "planner/types.h"

std::optional<std::vector<ResultEntry>> build_results(std::optional<std::vector<Path>>&& solution);
