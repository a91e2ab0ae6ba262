// Strings and literals of the document. read_string decodes a typed string
// or member name (escapes, surrogate pairs) into UTF-8; skip_string checks a
// string inside a skipped value for form only (no surrogate pairing, and a
// control byte is reported before itself rather than after).
#pragma once

#include <string>
#include <string_view>

#include "documents/reader_cursor.h"

// The cursor stands on the opening quote; `out` is replaced by the content.
bool read_string(Cursor& cursor, std::string& out);
bool skip_string(Cursor& cursor);

// The cursor stands on the literal's first letter, which the caller has
// matched against word[0]; the rest of `word` must follow.
bool read_literal(Cursor& cursor, std::string_view word);
