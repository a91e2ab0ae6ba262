/*
 * Parses a scenario text line by line on behalf of a caller that keeps the cursor between calls.
 * Each call resumes at the cursor, checks the version line if that is still to come, skips blank
 * lines and stops at the first row, the first error or the end. A row is cut into fields that
 * remember their column, so an error can point at the field that caused it. Numbers are checked
 * before the map's size, and the size before the coordinates, since each check relies on the one
 * before.
 */
#include "scenario/scenario_file.h"

#include <optional>
#include <string>
#include <vector>

#include "model/text.h"
#include "documents/digits.h"

namespace {

struct Field {
  std::string_view text;
  uint64_t column = 0;  // 1-based
};

// The fields are views into `line`, so they last only as long as its text. Columns count bytes, a
// tab as one: " 12\t7" gives "12" at column 2 and "7" at column 5.
std::vector<Field> split_fields(std::string_view line) {
  std::vector<Field> fields;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    // Blanks at the end of the line make no empty field.
    if (at == line.size()) break;
    const size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    fields.push_back({line.substr(start, at - start), start + 1});
  }
  return fields;
}

// "45", "45.7279": the optimal length is only checked, never used.
bool is_length(std::string_view text) {
  const size_t point = text.find('.');
  const std::string_view before = text.substr(0, point);
  const std::string_view after = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (before.empty()) return false;
  for (char c : before)
    if (c < '0' || c > '9') return false;
  for (char c : after)
    if (c < '0' || c > '9') return false;
  // "45." gets this far, as the loop over an empty fraction finds nothing wrong, and is refused
  // here.
  return point == std::string_view::npos || !after.empty();
}

std::string shown(std::string_view text) {
  std::string quoted = "`";
  // The cast keeps bytes from 0x80 up from counting as negative, and so as control characters,
  // where char is signed.
  for (char c : text.substr(0, 40)) quoted.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
  if (text.size() > 40) quoted += "...";
  return quoted + "`";
}

// Indexed by a field's position in the row, as `fields` and `values` are.
const char* const FIELD_NAMES[9] = {"bucket",  "map name", "map width", "map height",    "start x",
                                    "start y", "goal x",   "goal y",    "optimal length"};

}  // namespace

std::variant<std::optional<ScenarioRow>, BenchmarkFileError> next_scenario_row(ScenarioCursor& cursor,
                                                                               const CellMap& map) {
  const std::string_view text = cursor.text;
  while (cursor.at < text.size()) {
    size_t end = text.find('\n', cursor.at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(cursor.at, end - cursor.at);
    // After a last line without a newline this is one past the end of the text, which the loop
    // condition allows for. It moves before the checks, so a call after an error goes on with the
    // following line.
    cursor.at = end + 1;
    const uint64_t number = ++cursor.line;
    // Otherwise the carriage return would stick to the last field, and "1\r" would not match "1".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<Field> fields = split_fields(line);
    if (!cursor.header_read) {
      if (fields.size() != 2 || fields[0].text != "version" || (fields[1].text != "1" && fields[1].text != "1.0"))
        return BenchmarkFileError{number, 0,
                                  cat("expected `version 1`, found ", line.empty() ? "an empty line" : shown(line))};
      cursor.header_read = true;
      continue;
    }
    if (fields.empty()) continue;
    if (fields.size() != 9)
      return BenchmarkFileError{number, 0,
                                cat("expected 9 fields (bucket, map name, map width, map height, start x, start y, "
                                    "goal x, goal y, optimal length), found ",
                                    std::to_string(fields.size()))};
    uint64_t values[9] = {};
    // Left out are 1, the map name, which is not compared with anything, and 8, which may have a
    // fraction.
    for (size_t k : {0, 2, 3, 4, 5, 6, 7}) {
      const auto value = digits_value(fields[k].text, 9);
      if (!value)
        return BenchmarkFileError{
            number, fields[k].column,
            cat("the ", FIELD_NAMES[k], " must be a whole number, found ", shown(fields[k].text))};
      values[k] = *value;
    }
    if (!is_length(fields[8].text))
      return BenchmarkFileError{number, fields[8].column,
                                cat("the optimal length must be a number, found ", shown(fields[8].text))};
    if (values[2] != static_cast<uint64_t>(map.width))
      return BenchmarkFileError{number, fields[2].column,
                                cat("the map width ", std::to_string(values[2]), " differs from the map's width ",
                                    std::to_string(map.width))};
    if (values[3] != static_cast<uint64_t>(map.height))
      return BenchmarkFileError{number, fields[3].column,
                                cat("the map height ", std::to_string(values[3]), " differs from the map's height ",
                                    std::to_string(map.height))};
    Cell cells[2];
    for (size_t end_point = 0; end_point < 2; ++end_point) {
      // The start is in fields 4 and 5, the goal in 6 and 7.
      const size_t x = 4 + 2 * end_point, y = x + 1;
      const char* what = end_point == 0 ? "start" : "goal";
      if (values[x] >= values[2])
        return BenchmarkFileError{number, fields[x].column,
                                  cat("the ", what, " x ", std::to_string(values[x]), " is outside the map's ",
                                      std::to_string(map.width), " columns")};
      if (values[y] >= values[3])
        return BenchmarkFileError{number, fields[y].column,
                                  cat("the ", what, " y ", std::to_string(values[y]), " is outside the map's ",
                                      std::to_string(map.height), " rows")};
      // The file gives x first, a Cell the row first: x 3, y 7 becomes row 7, column 3.
      cells[end_point] = Cell{static_cast<int32_t>(values[y]), static_cast<int32_t>(values[x])};
      if (!is_free(map, cells[end_point]))
        return BenchmarkFileError{number, fields[x].column,
                                  cat("the ", what, " (x ", std::to_string(values[x]), ", y ",
                                      std::to_string(values[y]), ") is a blocked cell of the map")};
    }
    return std::optional<ScenarioRow>(ScenarioRow{number, cells[0], cells[1]});
  }
  if (!cursor.header_read) return BenchmarkFileError{1, 0, "expected `version 1`, found the end of the text"};
  return std::optional<ScenarioRow>();
}
