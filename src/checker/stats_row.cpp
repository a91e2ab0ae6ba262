/*
 * Formats statistics as CSV text, a header line and one line per row. stats_row_text turns each
 * member into text, blank when unknown, and joins the fields by position, so their order must
 * follow STATS_COLUMNS.
 */
#include "checker/stats_row.h"

#include <cstdio>
#include <iterator>

namespace {

std::string csv_field(const std::string& text) {
  // Text without special characters stays bare; a "b",c becomes "a ""b"",c".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

// Unknown gives an empty field, while a known zero gives "0".
std::string number(const std::optional<uint64_t>& value) { return value ? std::to_string(*value) : ""; }

std::string decimal(double value, const char* format) {
  char text[64];
  // The format must take exactly one double; output is cut to the buffer's size.
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string stats_header() {
  std::string line;
  for (const char* column : STATS_COLUMNS) line.append(line.empty() ? "" : ",").append(column);
  return line + "\n";
}

std::string stats_row_text(const StatsRow& row) {
  // One test of row.plan fills or blanks all three plan columns together.
  const auto figure = [&](uint64_t PlanFigures::*field) {
    return row.plan ? std::to_string((*row.plan).*field) : std::string();
  };
  const std::string fields[] = {csv_field(row.instance),
                                csv_field(row.solver),
                                number(row.robots),
                                csv_field(row.outcome),
                                csv_field(row.reason),
                                decimal(row.wall_seconds, "%.3f"),
                                row.peak_memory_mib ? decimal(*row.peak_memory_mib, "%.1f") : "",
                                number(row.nodes),
                                number(row.expansions),
                                figure(&PlanFigures::sum_of_costs),
                                figure(&PlanFigures::sum_of_path_lengths),
                                figure(&PlanFigures::makespan),
                                number(row.lower_bound),
                                csv_field(row.expected),
                                number(row.first_sum_of_costs),
                                row.best_seconds ? decimal(*row.best_seconds, "%.3f") : "",
                                number(row.neighbourhoods),
                                number(row.accepted),
                                number(row.lower_bound_pairs)};
  // Catches a column added on one side only; it compares counts, not order.
  static_assert(std::size(fields) == std::size(STATS_COLUMNS));
  // Starting from the first field keeps its comma even when that field is empty, which a test for
  // an empty line would lose.
  std::string text = fields[0];
  for (size_t k = 1; k < std::size(fields); ++k) text.append(",").append(fields[k]);
  return text + "\n";
}

std::string instance_name(std::string_view path) {
  if (path.empty() || path == "-") return "-";
  const size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The size test keeps a file named just ".json" from becoming empty; "maps/a.json" gives "a".
  if (name.size() > 5 && name.ends_with(".json")) name.remove_suffix(5);
  return std::string(name);
}

double mib_of_kib(uint64_t kib) { return static_cast<double>(kib) / 1024.0; }
