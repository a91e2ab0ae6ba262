/*
 * Reads JSON numbers straight from the cursor, without a temporary string. read_number gathers
 * digits into a 64-bit significand plus a decimal exponent; integers that fit are returned
 * exactly, and the rest goes through decimal_to_double, which scales by table powers. skip_number
 * walks the same grammar but computes nothing. Both look at the first byte without an end check,
 * so the caller must have made sure that one exists.
 */
#include "documents/reader_number.h"

#include <cmath>
#include <limits>

namespace {

constexpr double POWERS_OF_TEN[] = {
    1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,
    1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,  1e31,
    1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40,  1e41,  1e42,  1e43,  1e44,  1e45,  1e46,  1e47,
    1e48,  1e49,  1e50,  1e51,  1e52,  1e53,  1e54,  1e55,  1e56,  1e57,  1e58,  1e59,  1e60,  1e61,  1e62,  1e63,
    1e64,  1e65,  1e66,  1e67,  1e68,  1e69,  1e70,  1e71,  1e72,  1e73,  1e74,  1e75,  1e76,  1e77,  1e78,  1e79,
    1e80,  1e81,  1e82,  1e83,  1e84,  1e85,  1e86,  1e87,  1e88,  1e89,  1e90,  1e91,  1e92,  1e93,  1e94,  1e95,
    1e96,  1e97,  1e98,  1e99,  1e100, 1e101, 1e102, 1e103, 1e104, 1e105, 1e106, 1e107, 1e108, 1e109, 1e110, 1e111,
    1e112, 1e113, 1e114, 1e115, 1e116, 1e117, 1e118, 1e119, 1e120, 1e121, 1e122, 1e123, 1e124, 1e125, 1e126, 1e127,
    1e128, 1e129, 1e130, 1e131, 1e132, 1e133, 1e134, 1e135, 1e136, 1e137, 1e138, 1e139, 1e140, 1e141, 1e142, 1e143,
    1e144, 1e145, 1e146, 1e147, 1e148, 1e149, 1e150, 1e151, 1e152, 1e153, 1e154, 1e155, 1e156, 1e157, 1e158, 1e159,
    1e160, 1e161, 1e162, 1e163, 1e164, 1e165, 1e166, 1e167, 1e168, 1e169, 1e170, 1e171, 1e172, 1e173, 1e174, 1e175,
    1e176, 1e177, 1e178, 1e179, 1e180, 1e181, 1e182, 1e183, 1e184, 1e185, 1e186, 1e187, 1e188, 1e189, 1e190, 1e191,
    1e192, 1e193, 1e194, 1e195, 1e196, 1e197, 1e198, 1e199, 1e200, 1e201, 1e202, 1e203, 1e204, 1e205, 1e206, 1e207,
    1e208, 1e209, 1e210, 1e211, 1e212, 1e213, 1e214, 1e215, 1e216, 1e217, 1e218, 1e219, 1e220, 1e221, 1e222, 1e223,
    1e224, 1e225, 1e226, 1e227, 1e228, 1e229, 1e230, 1e231, 1e232, 1e233, 1e234, 1e235, 1e236, 1e237, 1e238, 1e239,
    1e240, 1e241, 1e242, 1e243, 1e244, 1e245, 1e246, 1e247, 1e248, 1e249, 1e250, 1e251, 1e252, 1e253, 1e254, 1e255,
    1e256, 1e257, 1e258, 1e259, 1e260, 1e261, 1e262, 1e263, 1e264, 1e265, 1e266, 1e267, 1e268, 1e269, 1e270, 1e271,
    1e272, 1e273, 1e274, 1e275, 1e276, 1e277, 1e278, 1e279, 1e280, 1e281, 1e282, 1e283, 1e284, 1e285, 1e286, 1e287,
    1e288, 1e289, 1e290, 1e291, 1e292, 1e293, 1e294, 1e295, 1e296, 1e297, 1e298, 1e299, 1e300, 1e301, 1e302, 1e303,
    1e304, 1e305, 1e306, 1e307, 1e308,
};
// The last index of the table; a larger exponent has to be applied in steps.
constexpr int64_t LARGEST_POWER = 308;

constexpr uint64_t U64_MAX = std::numeric_limits<uint64_t>::max();
// 2^63, the magnitude of the smallest int64_t, which is one more than the largest positive value.
constexpr uint64_t LARGEST_NEGATIVE_MAGNITUDE = uint64_t{1} << 63;

// True when significand * 10 + digit still fits 64 bits.
bool fits_one_more(uint64_t significand, uint64_t digit) { return significand <= (U64_MAX - digit) / 10; }

void take_digits(Cursor& cursor) {
  while (!at_end(cursor) && is_digit(peek(cursor))) ++cursor.pos;
}

}  // namespace

// Returns as soon as the remaining exponent is within the table. For exponent -310 the value is
// divided by 1e308 first and by 1e2 on the second pass. The loop stays short even for huge
// negative exponents, because two divisions by 1e308 bring any 64-bit significand down to zero.
std::optional<double> decimal_to_double(uint64_t significand, int64_t exponent) {
  double value = static_cast<double>(significand);
  for (;;) {
    const int64_t size = exponent < 0 ? -exponent : exponent;
    if (size <= LARGEST_POWER) {
      if (exponent >= 0) {
        value *= POWERS_OF_TEN[size];
        if (std::isinf(value)) return std::nullopt;
      } else {
        value /= POWERS_OF_TEN[size];
      }
      return value;
    }
    // Zero stays zero under any exponent, so this test must come before the overflow result for
    // large positive ones.
    if (value == 0.0) return value;
    if (exponent > 0) return std::nullopt;
    value /= POWERS_OF_TEN[LARGEST_POWER];
    exponent += LARGEST_POWER;
  }
}

bool read_number(Cursor& cursor, Number& number) {
  const bool negative = peek(cursor) == '-';
  if (negative) {
    ++cursor.pos;
    if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a value");
  }

  // Digits are gathered into the significand until one would overflow it;
  // from then on integer digits only scale the value and fraction digits
  // are dropped.
  uint64_t significand = 0;
  // The value read so far is significand * 10^exponent; "12.34" ends as 1234 and -2.
  int64_t exponent = 0;
  bool overflowed = false;
  bool integral = true;
  if (peek(cursor) == '0') {
    ++cursor.pos;
    // A leading zero must be the whole integer part, so "01" fails here.
    if (!at_end(cursor) && is_digit(peek(cursor))) return fail_at(cursor, "invalid number");
  } else if (is_digit(peek(cursor))) {
    while (!at_end(cursor) && is_digit(peek(cursor))) {
      const uint64_t digit = peek(cursor) - '0';
      // For 18446744073709551616 the last digit no longer fits, leaving 1844674407370955161 with
      // exponent 1. The flag then stays set, because taking a later, smaller digit after dropping
      // one would give it the wrong place value.
      if (!overflowed && fits_one_more(significand, digit)) {
        significand = significand * 10 + digit;
      } else {
        overflowed = true;
        ++exponent;
      }
      ++cursor.pos;
    }
  } else {
    return fail_at(cursor, "invalid number");
  }

  if (next_is(cursor, '.')) {
    integral = false;
    ++cursor.pos;
    if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a value");
    if (!is_digit(peek(cursor))) return fail_at(cursor, "invalid number");
    while (!at_end(cursor) && is_digit(peek(cursor))) {
      const uint64_t digit = peek(cursor) - '0';
      if (!overflowed && fits_one_more(significand, digit)) {
        significand = significand * 10 + digit;
        // Only a digit that was kept moves the decimal point; a dropped fraction digit leaves the
        // exponent alone.
        --exponent;
      } else {
        overflowed = true;
      }
      ++cursor.pos;
    }
  }

  if (next_is(cursor, 'e') || next_is(cursor, 'E')) {
    integral = false;
    ++cursor.pos;
    bool positive_exponent = true;
    if (next_is(cursor, '+') || next_is(cursor, '-')) {
      positive_exponent = peek(cursor) == '+';
      ++cursor.pos;
    }
    if (at_end(cursor)) return fail_at(cursor, "EOF while parsing a value");
    if (!is_digit(peek(cursor))) return fail_at(cursor, "invalid number");
    int32_t written = 0;
    while (!at_end(cursor) && is_digit(peek(cursor))) {
      const int32_t digit = peek(cursor) - '0';
      ++cursor.pos;
      // Tested before multiplying, so the signed arithmetic cannot overflow: 2147483647 is still
      // accepted, while 2147483648 is caught at its last digit.
      if (written > (std::numeric_limits<int32_t>::max() - digit) / 10) {
        // An exponent past 32 bits makes any non-zero value overflow at once;
        // a zero value, or a huge negative exponent, leaves zero.
        if (significand != 0 && positive_exponent) return fail_here(cursor, "number out of range");
        // The remaining exponent digits are still consumed, so the cursor ends after the whole
        // number as it does on the other successful paths.
        take_digits(cursor);
        number = Number{NumberKind::Float, 0, negative ? -0.0 : 0.0};
        return true;
      }
      written = written * 10 + digit;
    }
    // Added in 64 bits, since the exponent may already hold a count of dropped or fraction digits.
    exponent += positive_exponent ? written : -int64_t{written};
  }

  if (integral && !overflowed) {
    if (!negative) {
      number = Number{NumberKind::Unsigned, significand, 0.0};
      return true;
    }
    // "-0" is excluded so that it becomes the float -0.0 and keeps its sign; magnitudes above 2^63
    // also fall through to floating point.
    if (significand != 0 && significand <= LARGEST_NEGATIVE_MAGNITUDE) {
      number = Number{NumberKind::Negative, significand, 0.0};
      return true;
    }
  }
  const std::optional<double> value = decimal_to_double(significand, exponent);
  // The whole number has been taken by now, so the error offset lies just after its last byte.
  if (!value) return fail_here(cursor, "number out of range");
  number = Number{NumberKind::Float, 0, negative ? -*value : *value};
  return true;
}

// Each failure carries the same message, also when the text ends inside the number, whereas
// read_number reports an end of input separately. Because no value is formed, "1e999" passes here
// but is out of range for read_number.
bool skip_number(Cursor& cursor) {
  if (peek(cursor) == '-') ++cursor.pos;
  if (at_end(cursor)) return fail_at(cursor, "invalid number");
  if (peek(cursor) == '0') {
    ++cursor.pos;
    if (!at_end(cursor) && is_digit(peek(cursor))) return fail_at(cursor, "invalid number");
  } else if (is_digit(peek(cursor))) {
    take_digits(cursor);
  } else {
    return fail_at(cursor, "invalid number");
  }
  if (next_is(cursor, '.')) {
    ++cursor.pos;
    if (at_end(cursor) || !is_digit(peek(cursor))) return fail_at(cursor, "invalid number");
    take_digits(cursor);
  }
  if (next_is(cursor, 'e') || next_is(cursor, 'E')) {
    ++cursor.pos;
    if (next_is(cursor, '+') || next_is(cursor, '-')) ++cursor.pos;
    if (at_end(cursor) || !is_digit(peek(cursor))) return fail_at(cursor, "invalid number");
    take_digits(cursor);
  }
  return true;
}
