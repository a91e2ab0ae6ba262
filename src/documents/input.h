// The input document: parse_input reads one JSON text straight into Input
// (object form {"grid":...,"tasks":...} or array form [grid, tasks]) and
// returns it, or the first ParseError with its exact message, line and
// column. Unknown members are skipped to any depth without recursion.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/cell.h"

struct TaskInput {
  std::vector<int32_t> robot;
  std::optional<std::vector<int32_t>> package;  // none when absent or null
  std::vector<int32_t> goal;
};

struct Input {
  GridRows grid;
  std::vector<TaskInput> tasks;
};

struct ParseError {
  std::string message;
  uint64_t line = 0;
  uint64_t column = 0;
};

// `text` is the whole document, already checked as UTF-8 by the caller.
std::variant<Input, ParseError> parse_input(std::string_view text);

// Error("<message as a quoted literal>", line: L, column: C)
std::string render_parse_error(const ParseError& error);
