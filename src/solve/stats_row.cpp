/*
 * Turns the figures of one run into a line of CSV and appends it to a file. The header and the row
 * are built separately, and their columns must stay in the same order.
 */
#include "solve/stats_row.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A quote inside a quoted field is doubled: a "b", c becomes "a ""b"", c".
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

// A missing figure becomes an empty field, which keeps it apart from a real 0.
std::string optional_number(const std::optional<uint64_t>& value) { return value ? std::to_string(*value) : ""; }

}  // namespace

std::string stats_header() {
  return "instance,solver,robots,outcome,reason,wall_seconds,peak_memory_kib,nodes,expansions,sum_of_costs,makespan,"
         "lower_bound\n";
}

std::string stats_row(const std::string& instance, const SolveFigures& figures, uint64_t peak_memory_kib) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", figures.wall_seconds);
  std::string row = csv_field(instance);
  // The instance and these eleven fields match the twelve header columns. Solver and outcome go
  // unquoted because solve_document sets them to fixed words without commas.
  for (const std::string& field :
       {figures.solver, std::to_string(figures.robots), figures.outcome, csv_field(figures.reason),
        std::string(seconds), std::to_string(peak_memory_kib), std::to_string(figures.nodes),
        std::to_string(figures.expansions), optional_number(figures.sum_of_costs), optional_number(figures.makespan),
        optional_number(figures.lower_bound)})
    row.append(",").append(field);
  row.push_back('\n');
  return row;
}

std::optional<std::string> append_stats(const std::string& path, const std::string& row) {
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (!file) return path + ": " + std::strerror(errno);
  // A file opened for appending stands at its end, so its position tells whether it is empty.
  std::fseek(file, 0, SEEK_END);
  const bool fresh = std::ftell(file) == 0;
  // Header and first row go out in one write call.
  const std::string text = fresh ? stats_header() + row : row;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Closed even after a failed write, and checked because buffered bytes may only reach the file
  // here.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) return path + ": " + std::strerror(errno);
  return std::nullopt;
}
