// Typed arrays: read_sequence reads `[` elements `]`, separated by `,`,
// with one callback per element, and reports the syntax errors of the
// brackets and commas; a value other than an array is a wrong kind of value.
#pragma once

#include "documents/reader_cursor.h"
#include "documents/reader_wrong_kind.h"

// `read_element(cursor)` reads one element, white space before it included.
template <typename ReadElement>
bool read_sequence(Cursor& cursor, ReadElement&& read_element) {
  skip_whitespace(cursor);
  if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a value");
  if (peek(cursor) != '[') return fail_wrong_kind(cursor, "a sequence");
  ++cursor.pos;
  for (bool first = true;; first = false) {
    skip_whitespace(cursor);
    if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a list");
    if (peek(cursor) == ']') {
      ++cursor.pos;
      return true;
    }
    if (!first) {
      if (peek(cursor) != ',') return fail_at(cursor, "expected `,` or `]`");
      ++cursor.pos;
      skip_whitespace(cursor);
      if (next_is(cursor, ']')) return fail_at(cursor, "trailing comma");
    }
    if (!read_element(cursor)) return false;
  }
}
