// Quoted literals of diagnostics: which characters are copied and which are
// escaped, by their Unicode general category and the Grapheme_Extend property.
#include <gtest/gtest.h>

#include <string>

#include "documents/reader_quoted.h"

namespace {

TEST(QuotedLiteral, EscapesQuotesControlsAndInvisibleCharacters) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"abc grid", R"("abc grid")"},
      {"'`", R"("'`")"},
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"\t\r\n", R"("\t\r\n")"},
      {std::string("a\0b", 3), R"("a\0b")"},
      {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
      {"\xc2\x85", R"("\u{85}")"},                            // NEXT LINE, Cc
      {"\xc2\xa0", R"("\u{a0}")"},                            // NO-BREAK SPACE, Zs
      {"\xe3\x80\x80", R"("\u{3000}")"},                      // IDEOGRAPHIC SPACE, Zs
      {"\xc2\xad", R"("\u{ad}")"},                            // SOFT HYPHEN, Cf
      {"\xe2\x80\x8b\xef\xbb\xbf", R"("\u{200b}\u{feff}")"},  // Cf
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u{2028}\u{2029}")"},  // Zl, Zp
      {"\xee\x80\x80", R"("\u{e000}")"},                      // private use, Co
      {"\xf3\xb0\x80\x80", R"("\u{f0000}")"},                 // plane 15 private use, Co
      {"\xcd\xb8", R"("\u{378}")"},                           // unassigned, Cn
      {"\xef\xbf\xbf", R"("\u{ffff}")"},                      // noncharacter, Cn
      {"\xf4\x8f\xbf\xbf", R"("\u{10ffff}")"},                // Cn
      {"e\xcc\x81", R"("e\u{301}")"},                         // COMBINING ACUTE ACCENT, Mn
      {"\xe2\x80\x8c", R"("\u{200c}")"},                      // ZERO WIDTH NON-JOINER, Cf and Grapheme_Extend
      {"\xef\xbe\x9e", R"("\u{ff9e}")"},                      // HALFWIDTH VOICED SOUND MARK, Lm but Grapheme_Extend
      {"\xe0\xa6\xbe", R"("\u{9be}")"},                       // BENGALI VOWEL SIGN AA, Mc but Grapheme_Extend
      {"\xf3\xa0\x84\x80", R"("\u{e0100}")"},                 // VARIATION SELECTOR-17, Mn
      // Copied: letters, symbols and code points inside the ranges that the data lists by first and last.
      {"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", "\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\""},
      {"\xe3\x90\x80\xe4\xb6\xbf", "\"\xe3\x90\x80\xe4\xb6\xbf\""},  // U+3400, U+4DBF
      {"\xea\xb0\x80\xed\x9e\xa3", "\"\xea\xb0\x80\xed\x9e\xa3\""},  // U+AC00, U+D7A3
      {"\xf0\xa0\x80\x80", "\"\xf0\xa0\x80\x80\""},                  // U+20000
      {"\xe0\xa4\x83", "\"\xe0\xa4\x83\""},  // DEVANAGARI SIGN VISARGA, Mc without Grapheme_Extend
      // Bytes that are not UTF-8 cannot come from the reader; they still come out as U+FFFD.
      {"a\xff"
       "b\xc3",
       "\"a\xef\xbf\xbd"
       "b\xef\xbf\xbd\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_literal(c.text), c.quoted) << c.quoted;
}

TEST(QuotedLiteral, TableCoversTheEdgesOfTheCodeSpace) {
  EXPECT_TRUE(is_escaped_code_point(0));
  EXPECT_FALSE(is_escaped_code_point(U' '));
  EXPECT_FALSE(is_escaped_code_point(U'~'));
  EXPECT_TRUE(is_escaped_code_point(0xD800));
  EXPECT_TRUE(is_escaped_code_point(0xDFFF));
  EXPECT_TRUE(is_escaped_code_point(0x10FFFF));
  EXPECT_TRUE(is_escaped_code_point(0x10FFFD));  // plane 16 private use
  EXPECT_FALSE(is_escaped_code_point(0x1F600));
  EXPECT_FALSE(is_escaped_code_point(0xFFFD));
}

}  // namespace
