/*
 * Turns a double into text by taking the shortest round-trip digits and the decimal exponent from
 * std::to_chars, then laying the digits out again in plain or exponent notation. Sign, zero and
 * non-finite values are settled first, so the layout code sees only positive finite values.
 */
#include "documents/reader_float_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

std::string render_float(double value) {
  std::string text;
  // The sign bit is tested because negative zero compares equal to zero.
  if (std::signbit(value)) text.push_back('-');
  value = std::fabs(value);
  if (value == 0.0) return text + "0.0";
  if (!std::isfinite(value)) return text + (std::isnan(value) ? "NaN" : "inf");

  // Scientific form without a precision gives the shortest round-trip digits: d[.ddd]e±XX.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<size_t>(result.ptr - buffer));
  const size_t marker = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, marker))
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  const std::string_view written = scientific.substr(marker + 1);
  // from_chars does not accept a leading plus sign, so it is stepped over.
  std::from_chars(written.data() + (written[0] == '+' ? 1 : 0), written.data() + written.size(), exponent);

  const int count = static_cast<int>(digits.size());
  if (exponent >= -5 && exponent <= 15 && exponent >= count - 1) {
    text += digits;
    // 1500 has digits "15" and exponent 3, so two zeros are appended.
    text.append(static_cast<size_t>(exponent - count + 1), '0');
    text += ".0";
  } else if (exponent >= 0 && exponent < count - 1) {
    text.append(digits, 0, static_cast<size_t>(exponent + 1));
    text.push_back('.');
    text.append(digits, static_cast<size_t>(exponent + 1));
  } else if (exponent >= -5 && exponent < 0) {
    text += "0.";
    // 0.00015 has exponent -4, so three zeros precede "15".
    text.append(static_cast<size_t>(-exponent - 1), '0');
    text += digits;
  } else {
    text.push_back(digits[0]);
    if (count > 1) {
      text.push_back('.');
      text.append(digits, 1);
    }
    text.push_back('e');
    text.push_back(exponent < 0 ? '-' : '+');
    text += std::to_string(exponent < 0 ? -exponent : exponent);
  }
  return text;
}
