// Records in either of their forms: the object form {"name":value,...} in
// any member order, unknown members skipped, and the array form [value,...]
// with the fields in declaration order. The record-level errors (missing,
// duplicate and too few fields) stand after the record's closing bracket.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "documents/reader_cursor.h"
#include "documents/reader_skip.h"
#include "documents/reader_string.h"
#include "documents/reader_wrong_kind.h"

// Scratch storage that every record of a document reuses.
struct ReaderScratch {
  std::string name;                 // the decoded member name
  std::vector<bool> open_brackets;  // the nesting of a skipped value
};

template <size_t FIELD_COUNT>
struct RecordShape {
  std::string_view expected;                         // "struct Input"
  std::array<std::string_view, FIELD_COUNT> fields;  // declaration order
  std::array<bool, FIELD_COUNT> required;
};

// The record-level errors stand after the closing bracket when it is the
// next byte, and otherwise before the first byte that is not white space.
inline bool fail_in_record(Cursor& cursor, char closing, std::string message) {
  skip_whitespace(cursor);
  if (next_is(cursor, closing)) ++cursor.pos;
  return fail_here(cursor, std::move(message));
}

template <size_t FIELD_COUNT, typename ReadField>
bool read_record_object(Cursor& cursor, ReaderScratch& scratch, const RecordShape<FIELD_COUNT>& shape,
                        ReadField& read_field) {
  ++cursor.pos;
  std::array<bool, FIELD_COUNT> seen{};
  for (bool first = true;; first = false) {
    skip_whitespace(cursor);
    if (at_end(cursor)) return fail_at(cursor, "EOF while parsing an object");
    if (peek(cursor) == '}') {
      ++cursor.pos;
      break;
    }
    if (!first) {
      if (peek(cursor) != ',') return fail_at(cursor, "expected `,` or `}`");
      ++cursor.pos;
      skip_whitespace(cursor);
      if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a value");
      if (peek(cursor) == '}') return fail_at(cursor, "trailing comma");
    }
    if (peek(cursor) != '"') return fail_at(cursor, "key must be a string");
    if (!read_string(cursor, scratch.name)) return false;
    size_t field = 0;
    while (field < FIELD_COUNT && shape.fields[field] != scratch.name) ++field;
    if (field < FIELD_COUNT) {
      if (seen[field]) return fail_in_record(cursor, '}', "duplicate field `" + std::string(shape.fields[field]) + "`");
      seen[field] = true;
    }
    skip_whitespace(cursor);
    if (at_end(cursor)) return fail_at(cursor, "EOF while parsing an object");
    if (peek(cursor) != ':') return fail_at(cursor, "expected `:`");
    ++cursor.pos;
    if (!(field < FIELD_COUNT ? read_field(cursor, field) : skip_value(cursor, scratch.open_brackets))) return false;
  }
  for (size_t field = 0; field < FIELD_COUNT; ++field)
    if (shape.required[field] && !seen[field])
      return fail_here(cursor, "missing field `" + std::string(shape.fields[field]) + "`");
  return true;
}

template <size_t FIELD_COUNT, typename ReadField>
bool read_record_array(Cursor& cursor, const RecordShape<FIELD_COUNT>& shape, ReadField& read_field) {
  ++cursor.pos;
  for (size_t field = 0; field < FIELD_COUNT; ++field) {
    skip_whitespace(cursor);
    if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a list");
    if (peek(cursor) == ']') {
      return fail_in_record(cursor, ']',
                            "invalid length " + std::to_string(field) + ", expected " + std::string(shape.expected) +
                                " with " + std::to_string(FIELD_COUNT) + " elements");
    }
    if (field > 0) {
      if (peek(cursor) != ',') return fail_at(cursor, "expected `,` or `]`");
      ++cursor.pos;
      skip_whitespace(cursor);
      if (next_is(cursor, ']')) return fail_at(cursor, "trailing comma");
    }
    if (!read_field(cursor, field)) return false;
  }
  // Every field is read: only the closing bracket may follow.
  skip_whitespace(cursor);
  if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a list");
  if (peek(cursor) == ']') {
    ++cursor.pos;
    return true;
  }
  if (peek(cursor) == ',') {
    ++cursor.pos;
    skip_whitespace(cursor);
    if (next_is(cursor, ']')) return fail_at(cursor, "trailing comma");
  }
  return fail_at(cursor, "trailing characters");
}

// `read_field(cursor, index)` reads the value of field `index`, white space before it included.
template <size_t FIELD_COUNT, typename ReadField>
bool read_record(Cursor& cursor, ReaderScratch& scratch, const RecordShape<FIELD_COUNT>& shape,
                 ReadField&& read_field) {
  skip_whitespace(cursor);
  if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a value");
  if (peek(cursor) == '{') return read_record_object(cursor, scratch, shape, read_field);
  if (peek(cursor) == '[') return read_record_array(cursor, shape, read_field);
  return fail_wrong_kind(cursor, shape.expected);
}
