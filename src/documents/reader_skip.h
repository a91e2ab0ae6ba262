// Skipping the value of an unknown member: the value is checked for
// well-formedness and discarded. Nesting is tracked on an explicit stack of
// bracket kinds, so any depth is accepted without deepening the call stack.
#pragma once

#include <vector>

#include "documents/reader_cursor.h"

// The cursor stands where the value may begin (white space is skipped).
// `open_brackets` is scratch storage, emptied on entry and reused by the caller.
bool skip_value(Cursor& cursor, std::vector<bool>& open_brackets);
