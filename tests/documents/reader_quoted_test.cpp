// Quoted literals of diagnostics: which characters are copied and which are
// escaped, by their Unicode 17.0 general category and the Grapheme_Extend property.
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

TEST(QuotedLiteral, FollowsUnicode17WhereTheTreatmentChangedAfter15) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      // Spacing marks (Mc) that have Grapheme_Extend since 16.0.
      {"\xe0\xb3\x87", R"("\u{cc7}")"},        // U+0CC7 KANNADA VOWEL SIGN EE
      {"\xe1\xac\xbb", R"("\u{1b3b}")"},       // U+1B3B BALINESE VOWEL SIGN RA REPA TEDUNG
      {"\xf0\x91\x87\x80", R"("\u{111c0}")"},  // U+111C0 SHARADA SIGN VIRAMA
      {"\xf0\x96\xbf\xb0", R"("\u{16ff0}")"},  // U+16FF0 VIETNAMESE ALTERNATE READING MARK CA
      {"\xf0\x9d\x85\xa6", R"("\u{1d166}")"},  // U+1D166 MUSICAL SYMBOL COMBINING SPRECHGESANG STEM
      {"\xe0\xb3\x83", "\"\xe0\xb3\x83\""},    // U+0CC3 KANNADA VOWEL SIGN R, Mc that stays without it
      // Assigned in 15.1, 16.0 and 17.0 as letters and symbols.
      {"\xf0\xae\xaf\xb0", "\"\xf0\xae\xaf\xb0\""},  // U+2EBF0 CJK ideograph, 15.1
      {"\xf0\xae\xb9\x9d", "\"\xf0\xae\xb9\x9d\""},  // U+2EE5D the last of that block, 15.1
      {"\xf0\x9e\x97\x90", "\"\xf0\x9e\x97\x90\""},  // U+1E5D0 OL ONAL LETTER O, 16.0
      {"\xf0\x9f\xab\xa9", "\"\xf0\x9f\xab\xa9\""},  // U+1FAE9 FACE WITH BAGS UNDER EYES, 16.0
      {"\xe2\x83\x81", "\"\xe2\x83\x81\""},          // U+20C1 SAUDI RIYAL SIGN, 17.0
      {"\xf0\x9f\xa3\x90", "\"\xf0\x9f\xa3\x90\""},  // U+1F8D0 LONG RIGHTWARDS ARROW OVER LONG LEFTWARDS ARROW, 17.0
      {"\xf0\xb2\x8e\xb0", "\"\xf0\xb2\x8e\xb0\""},  // U+323B0 CJK ideograph, the first of a 17.0 block
      {"\xf0\xb2\xa0\x80", "\"\xf0\xb2\xa0\x80\""},  // U+32800 CJK ideograph, 17.0
      {"\xf0\xb3\x91\xb9", "\"\xf0\xb3\x91\xb9\""},  // U+33479 CJK ideograph, the last of that block
      // Assigned after 15.0 as nonspacing marks, or still unassigned: escaped before and now.
      {"\xf0\x90\xbb\xbc", R"("\u{10efc}")"},  // U+10EFC ARABIC COMBINING ALEF OVERLAY, 16.0
      {"\xf0\x91\xad\xa0", R"("\u{11b60}")"},  // U+11B60 SHARADA VOWEL SIGN OE, 17.0
      {"\xcd\xb8", R"("\u{378}")"},            // U+0378, unassigned in every version
      {"\xf0\xae\xb9\x9e", R"("\u{2ee5e}")"},  // U+2EE5E, after the 15.1 block
      {"\xf0\xb3\x91\xba", R"("\u{3347a}")"},  // U+3347A, after the 17.0 block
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
