/*
 * Reads or skips JSON strings and matches literal words. read_string copies runs of plain bytes in
 * bulk and stops only at a quote, backslash or control byte, decoding escapes into the output;
 * skip_string walks the same runs without storing anything. Both start on the opening quote, which
 * they take unchecked, and leave the cursor after the closing one. On failure the output may hold
 * a partial string.
 */
#include "documents/reader_string.h"

#include <cstdint>

#include "documents/json_escape.h"
#include "documents/reader_utf8.h"

namespace {

constexpr const char* CONTROL_CHARACTER = "control character (\\u0000-\\u001F) found while parsing a string";

// Bytes that end a run of plain content: the closing quote, an escape, a control byte.
bool is_special(uint8_t byte) { return byte == '"' || byte == '\\' || byte < 0x20; }

// Bytes from 0x80 up count as plain, so multi-byte UTF-8 passes through unexamined.
size_t plain_run_end(const Cursor& cursor) {
  const char* data = cursor.text.data();
  const size_t size = cursor.text.size();
  size_t pos = cursor.pos;
  while (pos < size && !is_special(static_cast<uint8_t>(data[pos]))) ++pos;
  return pos;
}

int hex_value(uint8_t byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

// Takes the four hexadecimal digits of a \u escape.
bool read_hex_unit(Cursor& cursor, uint32_t& unit) {
  // Making sure of four bytes here lets the loop below peek without end checks. When fewer remain,
  // the cursor moves to the end so that the error is placed there.
  if (cursor.text.size() - cursor.pos < 4) {
    cursor.pos = cursor.text.size();
    return fail_here(cursor, "EOF while parsing a string");
  }
  unit = 0;
  // A bad digit does not stop the loop: all four bytes are taken first, so the error offset lies
  // after the fourth.
  bool all_hex = true;
  for (int k = 0; k < 4; ++k) {
    const int value = hex_value(peek(cursor));
    ++cursor.pos;
    all_hex = all_hex && value >= 0;
    unit = unit * 16 + static_cast<uint32_t>(value < 0 ? 0 : value);
  }
  return all_hex || fail_here(cursor, "invalid escape");
}

bool is_leading_surrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_trailing_surrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Takes the byte that must follow a leading surrogate unit.
bool expect_after_leading(Cursor& cursor, char expected) {
  if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a string");
  const char byte = cursor.text[cursor.pos++];
  return byte == expected || fail_here(cursor, "unexpected end of hex escape");
}

// The cursor stands after "\u"; appends the character of the escape (a pair for a surrogate).
bool read_unicode_escape(Cursor& cursor, std::string& out) {
  uint32_t unit = 0;
  if (!read_hex_unit(cursor, unit)) return false;
  if (is_trailing_surrogate(unit)) return fail_here(cursor, "lone leading surrogate in hex escape");
  if (!is_leading_surrogate(unit)) {
    append_utf8(out, unit);
    return true;
  }
  uint32_t trailing = 0;
  if (!expect_after_leading(cursor, '\\') || !expect_after_leading(cursor, 'u') || !read_hex_unit(cursor, trailing))
    return false;
  if (!is_trailing_surrogate(trailing)) return fail_here(cursor, "lone leading surrogate in hex escape");
  // Each unit supplies ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
  append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (trailing - 0xDC00));
  return true;
}

}  // namespace

bool read_string(Cursor& cursor, std::string& out) {
  out.clear();
  ++cursor.pos;
  for (;;) {
    const size_t run_end = plain_run_end(cursor);
    out.append(cursor.text.data() + cursor.pos, run_end - cursor.pos);
    cursor.pos = run_end;
    if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a string");
    const uint8_t byte = peek(cursor);
    // Taken before it is judged, so a control character error lies after that byte; skip_string
    // reports it before taking the byte, one offset earlier.
    ++cursor.pos;
    if (byte == '"') return true;
    if (byte != '\\') return fail_here(cursor, CONTROL_CHARACTER);
    if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a string");
    const char escape = cursor.text[cursor.pos++];
    if (const auto character = short_escape(escape)) {
      out.push_back(*character);
    } else if (escape == 'u') {
      if (!read_unicode_escape(cursor, out)) return false;
    } else {
      return fail_here(cursor, "invalid escape");
    }
  }
}

bool skip_string(Cursor& cursor) {
  ++cursor.pos;
  for (;;) {
    cursor.pos = plain_run_end(cursor);
    if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a string");
    const uint8_t byte = peek(cursor);
    if (byte < 0x20) return fail_here(cursor, CONTROL_CHARACTER);
    ++cursor.pos;
    if (byte == '"') return true;
    if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a string");
    const char escape = cursor.text[cursor.pos++];
    if (short_escape(escape)) continue;
    if (escape != 'u') return fail_here(cursor, "invalid escape");
    // Only the four hex digits are checked; the unit itself goes unused, so surrogate pairing is
    // not examined in skipped strings.
    uint32_t unit = 0;
    if (!read_hex_unit(cursor, unit)) return false;
  }
}

// The first byte is taken without comparison, so the caller must already have matched it against
// the word.
bool read_literal(Cursor& cursor, std::string_view word) {
  ++cursor.pos;
  for (size_t k = 1; k < word.size(); ++k) {
    if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a value");
    // The mismatching byte is consumed before the failure: "nulx" read as "null" gives offset 4
    // when the word starts the text.
    if (cursor.text[cursor.pos++] != word[k]) return fail_here(cursor, "expected ident");
  }
  return true;
}
