// Reads a plan document, {"results":null} or {"results":{"KEY":[[[r,c],[pr,pc]],...],...}},
// into the Output record that the planner's writer prints, keeping the entries
// in document order (duplicate keys included, for the checker to name). It is
// strict JSON written for that one shape: white space is allowed between tokens,
// nothing else beyond the shape is, and it never recurses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "documents/output.h"

struct PlanReadError {
  std::string message;
  uint64_t line = 0;    // 1-based
  uint64_t column = 0;  // 1-based byte column
};

std::variant<Output, PlanReadError> read_plan(std::string_view text);

// "line L, column C: MESSAGE"
std::string render_plan_read_error(const PlanReadError& error);
