#include "documents/input.h"

std::variant<Input, ParseError> parse_input(std::string_view) { return ParseError{"not yet", 1, 0}; }
std::string render_parse_error(const ParseError& e) { return e.message; }
