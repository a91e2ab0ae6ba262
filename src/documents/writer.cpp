/*
 * Serializes the planner's output as compact JSON, appending everything to one string.
 * write_output walks the entries and their steps in stored order and places the commas itself,
 * while the helpers append a finished number, string or cell without any separator.
 */
#include <charconv>

#include "documents/output.h"

namespace {

void append_number(std::string& out, int32_t value) {
  // The longest value, -2147483648, takes 11 characters.
  char digits[16];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  (void)error;  // an int32_t always fits
  out.append(digits, end);
}

void append_string(std::string& out, const std::string& text) {
  static const char HEX[] = "0123456789abcdef";
  out.push_back('"');
  // Unsigned bytes matter here: as negative chars, bytes from 0x80 up would pass the < 0x20 test
  // and be escaped. As it is, UTF-8 sequences are copied unchanged.
  for (unsigned char byte : text) {
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 0x08: out += "\\b"; break;
      case 0x09: out += "\\t"; break;
      case 0x0A: out += "\\n"; break;
      case 0x0C: out += "\\f"; break;
      case 0x0D: out += "\\r"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out.push_back(HEX[byte >> 4]);
          out.push_back(HEX[byte & 0xF]);
        } else {
          out.push_back(static_cast<char>(byte));
        }
    }
  }
  out.push_back('"');
}

void append_cell(std::string& out, const CellPair& cell) {
  out.push_back('[');
  append_number(out, cell[0]);
  out.push_back(',');
  append_number(out, cell[1]);
  out.push_back(']');
}

}  // namespace

std::string write_output(const Output& output) {
  std::string out;
  out.reserve(128);
  out += "{\"results\":";
  // Absent results become null, whereas present but empty results give an empty object.
  if (!output.results) {
    out += "null}";
    return out;
  }
  out.push_back('{');
  bool first_entry = true;
  for (const ResultEntry& entry : *output.results) {
    if (!first_entry) out.push_back(',');
    first_entry = false;
    append_string(out, entry.key);
    out += ":[";
    bool first_step = true;
    // A step from (1,2) and (3,4) is written as [[1,2],[3,4]]; an entry without steps keeps an
    // empty array.
    for (const StepPair& step : entry.steps) {
      if (!first_step) out.push_back(',');
      first_step = false;
      out.push_back('[');
      append_cell(out, step[0]);
      out.push_back(',');
      append_cell(out, step[1]);
      out.push_back(']');
    }
    out.push_back(']');
  }
  out += "}}";
  return out;
}
