#include "documents/reader_skip.h"

#include "documents/reader_number.h"
#include "documents/reader_string.h"

namespace {

constexpr bool OBJECT = true;
constexpr bool ARRAY = false;

// A member name of a skipped object and its colon; the cursor stands on the opening quote.
bool skip_name_and_colon(Cursor& cursor) {
  if (!skip_string(cursor)) return false;
  skip_whitespace(cursor);
  if (at_end(cursor)) return fail_at(cursor, "EOF while parsing an object");
  if (peek(cursor) != ':') return fail_at(cursor, "expected `:`");
  ++cursor.pos;
  return true;
}

// Reads one scalar, or opens one bracket. Sets `opened` when a non-empty
// array or object was entered and its first value or member comes next.
bool skip_value_start(Cursor& cursor, std::vector<bool>& open_brackets, bool& opened) {
  opened = false;
  skip_whitespace(cursor);
  if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a value");
  switch (peek(cursor)) {
    case 'n': return read_literal(cursor, "null");
    case 't': return read_literal(cursor, "true");
    case 'f': return read_literal(cursor, "false");
    case '"': return skip_string(cursor);
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': return skip_number(cursor);
    case '[':
      ++cursor.pos;
      skip_whitespace(cursor);
      if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a list");
      if (peek(cursor) == ']') {
        ++cursor.pos;
        return true;
      }
      open_brackets.push_back(ARRAY);
      opened = true;
      return true;
    case '{':
      ++cursor.pos;
      skip_whitespace(cursor);
      if (at_end(cursor)) return fail_at(cursor, "EOF while parsing an object");
      if (peek(cursor) == '}') {
        ++cursor.pos;
        return true;
      }
      if (peek(cursor) != '"') return fail_at(cursor, "key must be a string");
      open_brackets.push_back(OBJECT);
      opened = true;
      return skip_name_and_colon(cursor);
    default: return fail_at(cursor, "expected value");
  }
}

// After a complete value inside the innermost open bracket: closes brackets
// until a `,` announces another value, or the outermost one is closed.
bool skip_after_value(Cursor& cursor, std::vector<bool>& open_brackets) {
  while (!open_brackets.empty()) {
    skip_whitespace(cursor);
    const bool in_object = open_brackets.back() == OBJECT;
    if (at_end(cursor)) return fail_at(cursor, in_object ? "EOF while parsing an object" : "EOF while parsing a list");
    const uint8_t byte = peek(cursor);
    if (byte == (in_object ? '}' : ']')) {
      ++cursor.pos;
      open_brackets.pop_back();
      continue;
    }
    if (byte != ',') return fail_at(cursor, in_object ? "expected `,` or `}`" : "expected `,` or `]`");
    ++cursor.pos;
    if (!in_object) return true;
    skip_whitespace(cursor);
    if (at_end(cursor)) return fail_at(cursor, "EOF while parsing an object");
    if (peek(cursor) != '"') return fail_at(cursor, "key must be a string");
    return skip_name_and_colon(cursor);
  }
  return true;
}

}  // namespace

bool skip_value(Cursor& cursor, std::vector<bool>& open_brackets) {
  open_brackets.clear();
  for (;;) {
    bool opened = false;
    if (!skip_value_start(cursor, open_brackets, opened)) return false;
    if (opened) continue;
    if (!skip_after_value(cursor, open_brackets)) return false;
    if (open_brackets.empty()) return true;
  }
}
