// Strict UTF-8 validation of a whole buffer, done before the reader sees it by
// the planner's driver and the tools alike: rejects overlong forms,
// surrogates, code points above U+10FFFF and cut-off sequences.
#pragma once

#include <string_view>

bool is_valid_utf8(std::string_view bytes);
