/*
 * Builds the message for a value whose kind the caller cannot use. The first byte decides the
 * kind; a literal, string or number is then read through the ordinary readers so that its content
 * can be quoted, and describe_number words the numeric case. A failure inside one of those readers
 * is returned as it is, leaving its own error in place of this one.
 */
#include "documents/reader_wrong_kind.h"

#include "documents/reader_float_text.h"
#include "documents/reader_quoted.h"
#include "documents/reader_string.h"

std::string describe_number(const Number& number) {
  switch (number.kind) {
    case NumberKind::Unsigned: return "integer `" + std::to_string(number.magnitude) + "`";
    // The magnitude carries no sign, so printing it directly would show -5 as 5.
    case NumberKind::Negative: return "integer `" + std::to_string(negative_value(number.magnitude)) + "`";
    case NumberKind::Float: break;
  }
  return "floating point `" + render_float(number.value) + "`";
}

bool fail_wrong_kind(Cursor& cursor, std::string_view expected) {
  std::string found;
  switch (peek(cursor)) {
    case 'n':
      if (!read_literal(cursor, "null")) return false;
      found = "null";
      break;
    case 't':
      if (!read_literal(cursor, "true")) return false;
      found = "boolean `true`";
      break;
    case 'f':
      if (!read_literal(cursor, "false")) return false;
      found = "boolean `false`";
      break;
    case '"': {
      std::string content;
      if (!read_string(cursor, content)) return false;
      found = "string " + quote_literal(content);
      break;
    }
    // Brackets are only peeked at, never consumed, so the nested content is not examined.
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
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
    case '9': {
      Number number;
      if (!read_number(cursor, number)) return false;
      found = describe_number(number);
      break;
    }
    default: return fail_at(cursor, "expected value");
  }
  return fail_here(cursor, "invalid type: " + found + ", expected " + std::string(expected));
}
