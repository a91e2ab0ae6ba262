// Numbers of the reader: the decimal conversion to a double and the text of
// a floating-point value in diagnostics.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "documents/reader_float_text.h"
#include "documents/reader_number.h"

namespace {

// Plain form runs up to 1e15 and down to 0.00001, while 1e16 and 1e-6 already take the exponent. A
// whole value keeps `.0` in plain form and drops it in exponent form: 100 is `100.0`, but 1e16 is
// `1e+16`.
TEST(FloatText, RendersShortestDigitsInPlainOrExponentForm) {
  struct Case {
    double value;
    const char* text;
  };
  // Doubles near 1234567890123456.7 lie 0.25 apart, so that literal is stored as
  // 1234567890123456.75 and its text ends in `.8`. Zero appears with both signs because -0.0 ==
  // 0.0 holds for doubles and only the text tells them apart.
  const Case cases[] = {
      {100.0, "100.0"},
      {1.5, "1.5"},
      {0.00001, "0.00001"},
      {1e16, "1e+16"},
      {1.5e-7, "1.5e-7"},
      {-9.223372036854776e18, "-9.223372036854776e+18"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {18446744073709551616.0, "1.8446744073709552e+19"},
      {1e15, "1000000000000000.0"},
      {123456789012345.6, "123456789012345.6"},
      {1234567890123456.7, "1234567890123456.8"},
      {12345678901234567.0, "1.2345678901234568e+16"},
      {123.456, "123.456"},
      {0.1, "0.1"},
      {0.30000000000000004, "0.30000000000000004"},
      {0.000123, "0.000123"},
      {1.2345e-5, "0.000012345"},
      {1e-6, "1e-6"},
      {-1.25, "-1.25"},
      {1.5e300, "1.5e+300"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
  };
  for (const auto& c : cases) EXPECT_EQ(render_float(c.value), c.text) << c.text;
}

// Reads `text` as the number of a typed value; "error: ..." when it fails.
std::string read_and_render(const std::string& text) {
  Cursor cursor;
  cursor.text = text;
  Number number;
  if (!read_number(cursor, number)) return "error: " + cursor.failure;
  // A read can succeed and still stop before the end of the text, so leftover bytes are reported
  // instead of passing as a good number.
  if (cursor.pos != text.size()) return "stopped at " + std::to_string(cursor.pos);
  switch (number.kind) {
    case NumberKind::Unsigned: return "u64 " + std::to_string(number.magnitude);
    // The magnitude carries no sign: 9223372036854775808 fits in 64 unsigned bits but not in
    // int64_t, so it cannot be converted first and negated afterwards.
    case NumberKind::Negative: return "i64 " + std::to_string(negative_value(number.magnitude));
    case NumberKind::Float: break;
  }
  return "f64 " + render_float(number.value);
}

TEST(NumberReading, ClassifiesThenConvertsDecimalText) {
  struct Case {
    const char* text;
    const char* outcome;
  };
  // 18446744073709551615 is still an integer and one more is a double. A zero significand wins
  // over a huge exponent, so `0e400` is 0.0 where `1e400` fails; a value too small for a double
  // becomes zero and keeps its sign.
  const Case cases[] = {
      {"0", "u64 0"},
      {"18446744073709551615", "u64 18446744073709551615"},
      {"-1", "i64 -1"},
      {"-9223372036854775808", "i64 -9223372036854775808"},
      {"-9223372036854775809", "f64 -9.223372036854776e+18"},
      {"18446744073709551616", "f64 1.8446744073709552e+19"},
      // Digits past 64 bits only scale the kept ones: 1844674407370955161 * 10^2, not 2^64 * 10.
      {"184467440737095516160", "f64 1.844674407370955e+20"},
      {"-0", "f64 -0.0"},
      {"-0.0", "f64 -0.0"},
      {"1e2", "f64 100.0"},
      {"1.0", "f64 1.0"},
      {"0.1", "f64 0.1"},
      {"123.456", "f64 123.456"},
      {"123456789012345678901234567890", "f64 1.2345678901234568e+29"},
      // 1 / 1e30 with the double nearest 10^30, which is not the double nearest 10^-30.
      {"0.000000000000000000000000000001", "f64 9.999999999999999e-31"},
      {"1.00000000000000000000001", "f64 1.0"},
      {"4.9e-324", "f64 5e-324"},
      {"2.2250738585072014e-308", "f64 2.2250738585072014e-308"},
      {"1.7976931348623157e308", "f64 1.7976931348623157e+308"},
      {"1e-400", "f64 0.0"},
      {"-1e-400", "f64 -0.0"},
      {"0e400", "f64 0.0"},
      {"1e400", "error: number out of range"},
      {"1e309", "error: number out of range"},
      {"-1e309", "error: number out of range"},
      {"1e2147483648", "error: number out of range"},
      {"0e2147483648", "f64 0.0"},
      {"1e-2147483648", "f64 0.0"},
      {"1000e-2147483647", "f64 0.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_and_render(c.text), c.outcome) << c.text;
}

TEST(NumberReading, DividesHugeNegativeExponentsInSteps) {
  // 1e-308 is not reachable by one exact power below 1e-308; the first step divides by 1e308.
  EXPECT_EQ(decimal_to_double(1, -308), 1e-308);
  // 10000 * 10^-312 equals 10^-308: dividing by 1e308 leaves 1e-304, and the remaining 10^-4
  // brings it to 1e-308.
  EXPECT_EQ(decimal_to_double(10000, -312), 1e-308);
  EXPECT_EQ(decimal_to_double(0, 5000), 0.0);
  EXPECT_EQ(decimal_to_double(1, 308), 1e308);
  EXPECT_FALSE(decimal_to_double(1, 309).has_value());
  // 10^300 fits in a double, but 1.8e19 times it is about 1.8e319, past the largest double, so a
  // check of the exponent alone would not catch this.
  EXPECT_FALSE(decimal_to_double(18446744073709551615u, 300).has_value());
}

}  // namespace
