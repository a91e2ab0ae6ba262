// The reader's byte cursor over the document and its first failure. An error
// is recorded as a byte offset p only; line and column are derived from p
// once, when the ParseError is made, so reading never tracks lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "documents/input.h"

struct Cursor {
  std::string_view text;
  size_t pos = 0;             // offset of the next byte to take
  std::string failure;        // message of the first error, empty while reading succeeds
  size_t failure_offset = 0;  // the error position p, 0 <= p <= text.size()
};

inline bool at_end(const Cursor& cursor) { return cursor.pos >= cursor.text.size(); }

// The byte under the cursor; only valid when !at_end(cursor).
inline uint8_t peek(const Cursor& cursor) { return static_cast<uint8_t>(cursor.text[cursor.pos]); }

inline bool next_is(const Cursor& cursor, char byte) { return !at_end(cursor) && cursor.text[cursor.pos] == byte; }

inline bool is_digit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

// JSON white space is exactly space, TAB, LF and CR.
inline void skip_whitespace(Cursor& cursor) {
  const char* data = cursor.text.data();
  const size_t size = cursor.text.size();
  size_t pos = cursor.pos;
  while (pos < size && (data[pos] == ' ' || data[pos] == '\n' || data[pos] == '\t' || data[pos] == '\r')) ++pos;
  cursor.pos = pos;
}

// Each returns false so that a reader can `return fail_...(...)`.
// At the byte under the cursor, which was looked at but not taken: p = its
// offset + 1, or the end of the text when there is no byte.
bool fail_at(Cursor& cursor, std::string message);
// Here: p = the cursor's offset, i.e. after the last byte taken, which is
// also before the byte under the cursor.
bool fail_here(Cursor& cursor, std::string message);

// Line = 1 + LFs among the first p bytes; column = bytes after the last of those LFs.
ParseError make_parse_error(std::string_view text, size_t offset, std::string message);
