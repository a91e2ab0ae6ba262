// Numbers of the document: read_number classifies and converts the number
// of a typed value (unsigned integer, negative integer or floating point,
// failing with "number out of range" when a double overflows); skip_number
// checks the syntax of a number inside a skipped value, with no range check.
#pragma once

#include <cstdint>
#include <optional>

#include "documents/reader_cursor.h"

enum class NumberKind { Unsigned, Negative, Float };

struct Number {
  NumberKind kind = NumberKind::Unsigned;
  uint64_t magnitude = 0;  // Unsigned: the value; Negative: minus the value (1 ... 2^63)
  double value = 0.0;      // Float only
};

// The cursor stands on the number's first byte, '-' or a digit.
bool read_number(Cursor& cursor, Number& number);
bool skip_number(Cursor& cursor);

// significand * 10^exponent with the exactly representable powers 1e0 ... 1e308;
// none when the product is infinite.
std::optional<double> decimal_to_double(uint64_t significand, int64_t exponent);

// The value of a Negative number (magnitude 1 ... 2^63) without overflowing.
inline int64_t negative_value(uint64_t magnitude) { return -static_cast<int64_t>(magnitude - 1) - 1; }
