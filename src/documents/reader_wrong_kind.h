// The rejection of a value of the wrong kind: "invalid type: FOUND,
// expected EXPECTED" after a literal, number or string (which is read in
// full, reporting its own syntax error first), before a `[` or `{`, and
// "expected value" at a byte that starts no value.
#pragma once

#include <string>
#include <string_view>

#include "documents/reader_cursor.h"
#include "documents/reader_number.h"

// The cursor stands on the value's first byte. Always returns false.
bool fail_wrong_kind(Cursor& cursor, std::string_view expected);

// "integer `N`" or "floating point `X`".
std::string describe_number(const Number& number);
