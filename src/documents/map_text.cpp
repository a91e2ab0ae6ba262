/*
 * Parses a map text in one pass from top to bottom: the text is cut into numbered lines, four
 * header lines are checked, then each row is turned into free or blocked cells, and what follows
 * the rows must be blank. The first problem ends the reading with an error holding a line, a
 * column (0 when the whole line is meant) and a message. The letter set chosen by the caller
 * decides only how row characters are judged; the header rules are the same for both sets.
 */
#include "documents/map_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "documents/digits.h"
#include "model/text.h"

namespace {

// The planner searches up to 6 * H * W time steps in 32 bits.
constexpr uint64_t MAX_CELLS = 2147483647ull / 6;

// `text` is a view into the caller's text, which must outlive the line. `number` counts from 1, as
// error messages show it.
struct Line {
  std::string_view text;
  uint64_t number = 0;
};

// A final newline adds no empty line: "a\n" is one line, while "a\n\nb" is three. One '\r' before
// the line end is dropped, so both line-end styles give the same rows and widths.
std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  size_t start = 0;
  uint64_t number = 1;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({line, number++});
    start = end + 1;
  }
  return lines;
}

// Quotes at most 40 bytes and turns control bytes into '?', so that a long or binary line cannot
// break up or flood the one-line message.
std::string shown(std::string_view line) {
  if (line.empty()) return "an empty line";
  std::string text = "`";
  for (char c : line.substr(0, 40)) text.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
  if (line.size() > 40) text += "...";
  return text + "`";
}

// Bytes outside printable ASCII are written as two hex digits, high half first: 0xE9 gives "the
// byte 0xe9".
std::string byte_shown(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7F) return cat("`", std::string(1, c), "`");
  static const char HEX[] = "0123456789abcdef";
  return cat("the byte 0x", std::string(1, HEX[byte >> 4]), std::string(1, HEX[byte & 0xF]));
}

// Trailing blanks are tolerated on header lines, nothing else.
std::string_view trimmed(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line;
}

// Nine digits at most keep the product of two dimensions below 10^18, so it cannot overflow 64
// bits. Zero is refused like text that is no number.
std::optional<uint64_t> dimension(std::string_view digits) {
  const auto value = digits_value(digits, 9);
  return value == 0 ? std::nullopt : value;
}

// None means the character is refused, which differs from false, a blocked cell.
std::optional<bool> is_free_character(char c, MapLetters letters) {
  if (letters == MapLetters::Competition) {
    if (c == '@' || c == 'T') return false;
    // Bytes from 0x80 up fail this test whether char is signed (they are negative) or unsigned
    // (they are above 0x7F).
    if (c > ' ' && c < 0x7F) return true;
    return std::nullopt;
  }
  switch (c) {
    case '.':
    case 'G':
    case 'S': return true;
    case '@':
    case 'O':
    case 'T':
    case 'W': return false;
    default: return std::nullopt;
  }
}

// Why a character is refused, with what the letters allow.
std::string refused_character(char c, MapLetters letters) {
  if (letters == MapLetters::Competition)
    return cat(byte_shown(c), " is not a map character (blocked: @ T, free: any other printable character)");
  std::string why = cat(byte_shown(c), " is not a map character (free: . G S, blocked: @ O T W)");
  // The lifelong competition's maps mark free cells with further letters.
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
    why += "; a map where only @ and T block is read with --map-letters competition";
  return why;
}

}  // namespace

std::variant<CellMap, BenchmarkFileError> read_benchmark_map(std::string_view text, MapLetters letters) {
  const std::vector<Line> lines = split_lines(text);
  // `index` may lie past the last line; the error then names the line after the end.
  auto missing = [&](size_t index, const char* what) {
    const uint64_t line = index < lines.size() ? lines[index].number : lines.size() + 1;
    const std::string found = index < lines.size() ? shown(trimmed(lines[index].text)) : "the end of the text";
    return BenchmarkFileError{line, 0, cat("expected ", what, ", found ", found)};
  };

  if (lines.empty() || trimmed(lines[0].text) != "type octile") return missing(0, "`type octile`");
  std::optional<uint64_t> height, width;
  // Height and width may come in either order. A name counts only while its value is unset, so a
  // second `height` line is refused with a message asking for the width.
  for (size_t index = 1; index <= 2; ++index) {
    const std::string_view line = index < lines.size() ? trimmed(lines[index].text) : std::string_view();
    const bool names_height = line.substr(0, 7) == "height " && !height;
    const bool names_width = line.substr(0, 6) == "width " && !width;
    if (index >= lines.size() || (!names_height && !names_width))
      return missing(index, height ? "`width N`" : width ? "`height N`" : "`height N` or `width N`");
    // The digits start right after the name and its one blank: "height 12" leaves "12", while a
    // second blank would be refused as a non-digit.
    const auto value = dimension(line.substr(names_height ? 7 : 6));
    if (!value)
      return BenchmarkFileError{lines[index].number, 0,
                                cat(names_height ? "the height" : "the width",
                                    " must be a whole number from 1 to 999999999, found ", shown(line))};
    (names_height ? height : width) = value;
  }
  if (lines.size() < 4 || trimmed(lines[3].text) != "map") return missing(3, "`map`");
  // Must precede the casts and the allocation below: with both sides at least 1, a product within
  // the limit also bounds each side, so both fit in int32_t.
  if (*height * *width > MAX_CELLS)
    return BenchmarkFileError{
        lines[3].number, 0,
        cat("the map of ", std::to_string(*height), " x ", std::to_string(*width),
            " cells is too large for the planner (at most ", std::to_string(MAX_CELLS), " cells)")};

  CellMap map;
  map.height = static_cast<int32_t>(*height);
  map.width = static_cast<int32_t>(*width);
  map.free.assign(static_cast<size_t>(*height * *width), 0);
  const size_t first_row = 4;
  for (size_t row = 0; row < *height; ++row) {
    const size_t index = first_row + row;
    if (index >= lines.size())
      return BenchmarkFileError{
          lines.size() + 1, 0,
          cat("the text ends after ", std::to_string(row), " of the ", std::to_string(*height), " map rows")};
    const Line& line = lines[index];
    // Characters are judged before the length, so a bad one is reported with its column even in a
    // row of the wrong length. Characters past the width are not judged; the length check below
    // refuses such a row. Rows are not trimmed, so a trailing blank counts too.
    for (size_t column = 0; column < line.text.size() && column < *width; ++column) {
      const auto free = is_free_character(line.text[column], letters);
      if (!free) return BenchmarkFileError{line.number, column + 1, refused_character(line.text[column], letters)};
      // Cells lie row after row: with a width of 10, row 2 and column 3 go to index 23.
      map.free[row * *width + column] = *free ? 1 : 0;
    }
    if (line.text.size() != *width)
      return BenchmarkFileError{line.number, 0,
                                cat("map row ", std::to_string(row), " holds ", std::to_string(line.text.size()),
                                    " cells, but the width is ", std::to_string(*width))};
  }
  // Blank lines after the rows are accepted, but further text is refused, since it may mean that
  // the height is too small.
  for (size_t index = first_row + *height; index < lines.size(); ++index)
    if (!trimmed(lines[index].text).empty())
      return BenchmarkFileError{
          lines[index].number, 0,
          cat("text after the last of the ", std::to_string(*height), " map rows: ", shown(lines[index].text))};
  return map;
}

// The names must match exactly, in lower case; none lets the caller report an unknown one.
std::optional<MapLetters> map_letters_named(std::string_view name) {
  if (name == "benchmark") return MapLetters::Benchmark;
  if (name == "competition") return MapLetters::Competition;
  return std::nullopt;
}

std::string render_benchmark_error(const std::string& name, const BenchmarkFileError& error) {
  std::string where = cat(name, ":", std::to_string(error.line));
  if (error.column != 0) where += cat(":", std::to_string(error.column));
  return cat(where, ": ", error.message);
}
