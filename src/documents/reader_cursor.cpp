/*
 * Records a failure as a byte offset and later turns such an offset into a line and column. Both
 * recording functions return false, so callers can pass the result straight up.
 */
#include "documents/reader_cursor.h"

#include <algorithm>

bool fail_at(Cursor& cursor, std::string message) {
  cursor.failure = std::move(message);
  cursor.failure_offset = at_end(cursor) ? cursor.text.size() : cursor.pos + 1;
  return false;
}

bool fail_here(Cursor& cursor, std::string message) {
  cursor.failure = std::move(message);
  cursor.failure_offset = std::min(cursor.pos, cursor.text.size());
  return false;
}

ParseError make_parse_error(std::string_view text, size_t offset, std::string message) {
  const std::string_view prefix = text.substr(0, std::min(offset, text.size()));
  const auto line_feeds = static_cast<uint64_t>(std::count(prefix.begin(), prefix.end(), '\n'));
  const size_t last_line_feed = prefix.rfind('\n');
  const uint64_t column = last_line_feed == std::string_view::npos ? prefix.size() : prefix.size() - last_line_feed - 1;
  return ParseError{std::move(message), 1 + line_feeds, column};
}
