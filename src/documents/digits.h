// Reading a plain run of decimal digits, as the tools' options and input
// headers write whole numbers: no sign, no blanks, at most `most_digits`
// digits (at most 19, so the value always fits).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

inline std::optional<uint64_t> digits_value(std::string_view text, size_t most_digits) {
  if (text.empty() || text.size() > most_digits) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}
