// Fuzz target for the input reader: any bytes, UTF-8 or not, must be read
// without a crash, and every rejection must name a position inside the text
// and render as one diagnostic.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "documents/input.h"
#include "documents/utf8_check.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "reader_fuzz: %s\n", what);
  std::abort();
}

// The line and column must come from an offset p with 0 <= p <= n: line - 1
// LFs lie before p and the column counts the bytes from the last of them to p.
void check_position(std::string_view text, const ParseError& error) {
  require(error.line >= 1, "line below 1");
  const auto line_feeds = static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n'));
  require(error.line <= 1 + line_feeds, "line beyond the text");
  size_t line_start = 0;
  for (uint64_t line = 1; line < error.line; ++line) line_start = text.find('\n', line_start) + 1;
  require(error.column <= text.size() - line_start, "column beyond the text");
  const std::string_view before = text.substr(line_start, error.column);
  require(before.find('\n') == std::string_view::npos, "column runs past the end of its line");
}

void check_rendering(std::string_view text, const ParseError& error) {
  const std::string rendered = render_parse_error(error);
  const std::string tail = ", line: " + std::to_string(error.line) + ", column: " + std::to_string(error.column) + ")";
  require(rendered.starts_with("Error(\"") && rendered.ends_with("\"" + tail), "rendering has the wrong frame");
  require(!error.message.empty(), "empty message");
  if (is_valid_utf8(text)) require(is_valid_utf8(rendered), "rendering of UTF-8 text is not UTF-8");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = parse_input(text);
  if (const auto* error = std::get_if<ParseError>(&parsed)) {
    check_position(text, *error);
    check_rendering(text, *error);
  }
  return 0;
}
