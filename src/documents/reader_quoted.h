// Quoted literals of diagnostics: `"` and `\` are escaped, TAB, CR, LF and
// NUL become \t \r \n \0, and control, format, surrogate, private-use,
// unassigned, separator (but the space) and grapheme-extending characters
// become \u{h} in lowercase hex. Invalid UTF-8 bytes come out as U+FFFD.
#pragma once

#include <string>
#include <string_view>

std::string quote_literal(std::string_view text);

// True for a code point that quote_literal writes as \u{h}.
bool is_escaped_code_point(char32_t code_point);
