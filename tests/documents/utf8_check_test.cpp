// The UTF-8 check that the planner and the tools run before the reader.
#include <gtest/gtest.h>

#include "documents/utf8_check.h"

namespace {

TEST(Utf8, AcceptsWellFormedAndRejectsEveryMalformedShape) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ascii text, long enough for the eight-byte stride", true},
      {"\xC3\xA9", true},            // U+00E9
      {"\xE2\x82\xAC", true},        // U+20AC
      {"\xF0\x9F\x98\x80", true},    // U+1F600
      {"\xF4\x8F\xBF\xBF", true},    // U+10FFFF
      {std::string("\0", 1), true},  // NUL is valid UTF-8
      {"\x80", false},               // lone continuation byte
      {"\xC0\xAF", false},           // overlong
      {"\xC1\xBF", false},           // overlong
      {"\xE0\x80\xAF", false},       // overlong
      {"\xED\xA0\x80", false},       // surrogate U+D800
      {"\xF0\x80\x80\xAF", false},   // overlong
      {"\xF4\x90\x80\x80", false},   // above U+10FFFF
      {"\xF5\x80\x80\x80", false},   // invalid lead
      {"\xFF", false},
      {"abc\xE2\x82", false},   // cut off at the end
      {"\xE2\x28\xA1", false},  // bad continuation
      {"12345678\xC3", false},  // cut off after a stride
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

}  // namespace
