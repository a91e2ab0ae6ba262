/*
 * Reads the document in one forward pass, with a single Cursor handed down from parse_input
 * through the readers of records, sequences and single values. Values go straight into the Input
 * being built. A reader returns false on failure and its callers stop at once; the cursor holds
 * the message and offset, from which parse_input makes the ParseError, dropping the half-filled
 * Input.
 */
#include <cstdint>
#include <limits>

#include "documents/input.h"
#include "documents/reader_cursor.h"
#include "documents/reader_number.h"
#include "documents/reader_quoted.h"
#include "documents/reader_record.h"
#include "documents/reader_sequence.h"
#include "documents/reader_string.h"
#include "documents/reader_wrong_kind.h"

namespace {

// The order of the names fixes the field index that the read_record callbacks switch on, so
// reordering them means changing read_input or read_task too.
const RecordShape<2> INPUT_SHAPE{"struct Input", {"grid", "tasks"}, {true, true}};
const RecordShape<3> TASK_SHAPE{"struct TaskInput", {"robot", "package", "goal"}, {true, false, true}};

bool read_coordinate(Cursor& cursor, std::vector<int32_t>& coordinates) {
  skip_whitespace(cursor);
  if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a value");
  if (peek(cursor) != '-' && !is_digit(peek(cursor))) return fail_wrong_kind(cursor, "i32");
  Number number;
  if (!read_number(cursor, number)) return false;
  switch (number.kind) {
    case NumberKind::Unsigned:
      // The range is checked before narrowing: 2147483647 is stored, while 2147483648 breaks out
      // to the "invalid value" error after the switch.
      if (number.magnitude > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) break;
      coordinates.push_back(static_cast<int32_t>(number.magnitude));
      return true;
    case NumberKind::Negative: {
      // Widened to 64 bits so that -2147483648 passes and -2147483649 is caught before the cast.
      const int64_t value = negative_value(number.magnitude);
      if (value < std::numeric_limits<int32_t>::min()) break;
      coordinates.push_back(static_cast<int32_t>(value));
      return true;
    }
    case NumberKind::Float: return fail_here(cursor, "invalid type: " + describe_number(number) + ", expected i32");
  }
  return fail_here(cursor, "invalid value: " + describe_number(number) + ", expected i32");
}

bool read_coordinates(Cursor& cursor, std::vector<int32_t>& coordinates) {
  // A coordinate array nearly always holds a row and a column.
  coordinates.reserve(2);
  // The number of coordinates is not checked here; an empty or longer array is stored as it
  // stands.
  return read_sequence(cursor, [&](Cursor& c) { return read_coordinate(c, coordinates); });
}

bool read_cell(Cursor& cursor, std::vector<std::string>& row) {
  skip_whitespace(cursor);
  if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a value");
  if (peek(cursor) != '"') return fail_wrong_kind(cursor, "a string");
  return read_string(cursor, row.emplace_back());
}

bool read_grid(Cursor& cursor, GridRows& grid) {
  // Rows are usually of one width, so each row reserves the width of the one before.
  size_t width_hint = 0;
  return read_sequence(cursor, [&](Cursor& c) {
    // The reference holds while the row is read, since `grid` grows only when the next row starts.
    std::vector<std::string>& row = grid.emplace_back();
    row.reserve(width_hint);
    if (!read_sequence(c, [&](Cursor& cell_cursor) { return read_cell(cell_cursor, row); })) return false;
    width_hint = row.size();
    return true;
  });
}

bool read_package(Cursor& cursor, std::optional<std::vector<int32_t>>& package) {
  skip_whitespace(cursor);
  if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a value");
  // No coordinate array starts with 'n', so one character picks the branch; read_literal then
  // checks the whole word.
  if (peek(cursor) == 'n') {
    package.reset();
    return read_literal(cursor, "null");
  }
  // The optional is filled before reading, so an empty array gives a present but empty package,
  // unlike null.
  return read_coordinates(cursor, package.emplace());
}

bool read_task(Cursor& cursor, ReaderScratch& scratch, TaskInput& task) {
  return read_record(cursor, scratch, TASK_SHAPE, [&](Cursor& c, size_t field) {
    switch (field) {
      case 0: return read_coordinates(c, task.robot);
      case 1: return read_package(c, task.package);
      default: return read_coordinates(c, task.goal);
    }
  });
}

bool read_input(Cursor& cursor, ReaderScratch& scratch, Input& input) {
  return read_record(cursor, scratch, INPUT_SHAPE, [&](Cursor& c, size_t field) {
    if (field == 0) return read_grid(c, input.grid);
    // The outer record and the tasks nested in it share one scratch. Each task is appended first
    // and then filled in place.
    return read_sequence(
        c, [&](Cursor& task_cursor) { return read_task(task_cursor, scratch, input.tasks.emplace_back()); });
  });
}

}  // namespace

std::variant<Input, ParseError> parse_input(std::string_view text) {
  Cursor cursor;
  cursor.text = text;
  ReaderScratch scratch;
  Input input;
  bool read = read_input(cursor, scratch, input);
  if (read) {
    skip_whitespace(cursor);
    // Only whitespace may follow the document, so a second value after it is an error.
    if (!at_end(cursor)) read = fail_at(cursor, "trailing characters");
  }
  if (!read) return make_parse_error(text, cursor.failure_offset, std::move(cursor.failure));
  return input;
}

std::string render_parse_error(const ParseError& error) {
  return "Error(" + quote_literal(error.message) + ", line: " + std::to_string(error.line) +
         ", column: " + std::to_string(error.column) + ")";
}
