/*
 * Builds a quoted, printable form of arbitrary bytes. quote_literal decodes one code point at a
 * time, gives a few characters short escapes, and asks the range table whether each other one is
 * written in hex or as UTF-8. Malformed input never stops it, since the decoder moves forward by
 * at least one byte per call.
 */
#include "documents/reader_quoted.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "documents/reader_utf8.h"

namespace {

// Both ends are inclusive.
struct CodePointRange {
  char32_t first;
  char32_t last;
};

// The binary search in is_escaped_code_point relies on these ranges being in ascending order and
// not overlapping.
constexpr CodePointRange ESCAPED_RANGES[] = {
#include "documents/unicode_table.inc"
};

// Decodes one UTF-8 sequence at text[pos], advancing pos; a malformed or
// cut-off sequence yields U+FFFD for its first byte only.
char32_t decode_one(std::string_view text, size_t& pos) {
  const auto lead = static_cast<uint8_t>(text[pos]);
  size_t length = 1;
  char32_t code_point = lead;
  // The smallest code point that needs this sequence length; anything lower is an overlong
  // encoding and is rejected after decoding.
  char32_t smallest = 0;
  if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    smallest = 0x10000;
  } else if (lead >= 0xE0) {
    // Leads above 0xF4 also land in this branch, and length 0 marks them as malformed.
    length = lead <= 0xEF ? 3 : 0;
    code_point = lead & 0x0F;
    smallest = 0x800;
  } else if (lead >= 0xC2) {
    length = 2;
    code_point = lead & 0x1F;
    smallest = 0x80;
  } else if (lead >= 0x80) {
    length = 0;
  }
  if (length == 0 || text.size() - pos < length) {
    // Only one byte is passed, so the next call looks at the following byte afresh: a final E2 82
    // yields two U+FFFD.
    ++pos;
    return 0xFFFD;
  }
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(text[pos + k]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    code_point = (code_point << 6) | (next & 0x3F);
  }
  if (code_point < smallest || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += length;
  return code_point;
}

void append_hex_escape(std::string& out, char32_t code_point) {
  static const char HEX[] = "0123456789abcdef";
  char digits[8];
  int count = 0;
  do {
    digits[count++] = HEX[code_point & 0xF];
    code_point >>= 4;
  } while (code_point != 0);
  out += "\\u{";
  while (count > 0) out.push_back(digits[--count]);
  out.push_back('}');
}

}  // namespace

bool is_escaped_code_point(char32_t code_point) {
  // The first range whose last code point is not below code_point is the only one that can hold it.
  const auto* range = std::lower_bound(std::begin(ESCAPED_RANGES), std::end(ESCAPED_RANGES), code_point,
                                       [](const CodePointRange& r, char32_t c) { return r.last < c; });
  return range != std::end(ESCAPED_RANGES) && range->first <= code_point;
}

std::string quote_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  size_t pos = 0;
  while (pos < text.size()) {
    const char32_t code_point = decode_one(text, pos);
    switch (code_point) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case 0: out += "\\0"; break;
      default:
        if (is_escaped_code_point(code_point)) {
          append_hex_escape(out, code_point);
        } else {
          append_utf8(out, code_point);
        }
    }
  }
  out.push_back('"');
  return out;
}
