/*
 * Parses a plan document in one forward pass over a shared Cursor, from read_document down to
 * read_coordinate. Each reader leaves the cursor just past what it consumed and returns its value,
 * or records an error in the cursor and returns an empty optional that its callers pass straight
 * up. Separators are handled by expect and another, which skip white space first. read_plan starts
 * the pass, refuses leftover text and turns the cursor's final state into the result.
 */
#include "checker/plan_reader.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "documents/json_escape.h"
#include "documents/reader_utf8.h"

namespace {

// The reader walks the fixed levels of the document (object, entries, path,
// step, cell, number) with one function each, so the depth is bounded by the
// shape and no value of unknown depth is ever read.
struct Cursor {
  // A view, not a copy: the caller's text must stay alive while the cursor is in use.
  std::string_view text;
  size_t pos = 0;
  std::optional<PlanReadError> error;
};

PlanReadError error_at(std::string_view text, size_t pos, std::string message) {
  PlanReadError error{std::move(message), 1, 1};
  for (size_t i = 0; i < pos && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++error.line;
      error.column = 1;
    } else {
      ++error.column;
    }
  }
  return error;
}

// The first error wins; later calls leave it alone. The result is false in each case, so a bool
// function can fail and return in one statement.
bool fail(Cursor& in, size_t pos, std::string message) {
  if (!in.error) in.error = error_at(in.text, pos, std::move(message));
  return false;
}

void skip_space(Cursor& in) {
  while (in.pos < in.text.size()) {
    const char c = in.text[in.pos];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    ++in.pos;
  }
}

std::string found_here(const Cursor& in) {
  if (in.pos >= in.text.size()) return "the end of the text";
  // The unsigned value keeps bytes from 0x80 up from turning negative where char is signed, which
  // would break the table indexes below. Byte 0xC3 is shown as "byte 0xc3".
  const auto byte = static_cast<unsigned char>(in.text[in.pos]);
  if (byte >= 0x20 && byte < 0x7F) return std::string("`") + static_cast<char>(byte) + "`";
  static const char HEX[] = "0123456789abcdef";
  return std::string("byte 0x") + HEX[byte >> 4] + HEX[byte & 0xF];
}

// Skips white space, then consumes `token` or fails naming what was wanted.
bool expect(Cursor& in, char token, const char* purpose) {
  skip_space(in);
  if (in.pos < in.text.size() && in.text[in.pos] == token) {
    ++in.pos;
    return true;
  }
  return fail(in, in.pos, std::string("expected `") + token + "` " + purpose + ", found " + found_here(in));
}

// After an element: true and consumed for `,`, false and consumed for `close`.
std::optional<bool> another(Cursor& in, char close, const char* list) {
  skip_space(in);
  if (in.pos < in.text.size() && in.text[in.pos] == ',') {
    ++in.pos;
    return true;
  }
  if (in.pos < in.text.size() && in.text[in.pos] == close) {
    ++in.pos;
    return false;
  }
  // The empty optional means neither character was there. Callers must test the optional itself
  // before its value, since false is the normal end of a list.
  fail(in, in.pos, std::string("expected `,` or `") + close + "` in " + list + ", found " + found_here(in));
  return std::nullopt;
}

std::optional<uint32_t> read_hex4(Cursor& in) {
  // The position never passes the end of the text, so this subtraction cannot wrap.
  if (in.text.size() - in.pos < 4) {
    fail(in, in.pos, "a `\\u` escape needs four hexadecimal digits");
    return std::nullopt;
  }
  uint32_t value = 0;
  for (int k = 0; k < 4; ++k) {
    const char c = in.text[in.pos + static_cast<size_t>(k)];
    uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
    else {
      // The error points at the offending character; the position itself moves only after all four
      // digits are good.
      fail(in, in.pos + static_cast<size_t>(k), "a `\\u` escape needs four hexadecimal digits");
      return std::nullopt;
    }
    // The first digit is the highest: "00e9" runs 0, 0, 14, then 14 * 16 + 9 = 233.
    value = value * 16 + digit;
  }
  in.pos += 4;
  return value;
}

// A JSON string with its escapes decoded; the caller has skipped white space.
std::optional<std::string> read_string(Cursor& in, const char* purpose) {
  if (!expect(in, '"', purpose)) return std::nullopt;
  std::string out;
  for (;;) {
    if (in.pos >= in.text.size()) {
      fail(in, in.pos, "the text ends inside a string");
      return std::nullopt;
    }
    const char c = in.text[in.pos];
    if (c == '"') {
      ++in.pos;
      return out;
    }
    // Compared as unsigned, so bytes from 0x80 up, which a signed char holds as negative, are not
    // mistaken for control characters.
    if (static_cast<unsigned char>(c) < 0x20) {
      fail(in, in.pos, "a control character stands unescaped in a string");
      return std::nullopt;
    }
    if (c != '\\') {
      out.push_back(c);
      ++in.pos;
      continue;
    }
    // The backslash's position is kept so that an error about the whole escape points at its
    // start.
    const size_t escape = in.pos++;
    // A text ending right after a backslash gives kind '\0' instead of a read past the end.
    const char kind = in.pos < in.text.size() ? in.text[in.pos++] : '\0';
    if (const auto character = short_escape(kind)) {
      out.push_back(*character);
      continue;
    }
    switch (kind) {
      case 'u': {
        auto code = read_hex4(in);
        if (!code) return std::nullopt;
        // A low half is legal only after a high one, and the branch below consumes that one
        // itself, so one met here stands alone.
        if (*code >= 0xDC00 && *code <= 0xDFFF) {
          fail(in, escape, "a `\\u` escape holds a lone low surrogate");
          return std::nullopt;
        }
        // A high half must be followed at once by an escaped low half, and the two form one code
        // point: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (*code >= 0xD800 && *code <= 0xDBFF) {
          if (in.text.substr(in.pos, 2) != "\\u") {
            fail(in, escape, "a `\\u` escape holds a high surrogate without its low half");
            return std::nullopt;
          }
          in.pos += 2;
          auto low = read_hex4(in);
          if (!low) return std::nullopt;
          if (*low < 0xDC00 || *low > 0xDFFF) {
            fail(in, escape, "a `\\u` escape holds a high surrogate without its low half");
            return std::nullopt;
          }
          *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
        }
        append_utf8(out, static_cast<char32_t>(*code));
        break;
      }
      default: fail(in, escape, "invalid escape in a string"); return std::nullopt;
    }
  }
}

// A coordinate: a JSON number that is a whole number inside the 32-bit range.
std::optional<int32_t> read_coordinate(Cursor& in) {
  skip_space(in);
  const size_t start = in.pos;
  const std::string_view text = in.text;
  size_t end = start;
  // Moves end over a run of digits and tells whether there was at least one.
  auto digits = [&] {
    const size_t from = end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return end > from;
  };
  if (end < text.size() && text[end] == '-') ++end;
  // A leading zero stands alone, as JSON requires. In "07" the number ends after the 0, and the 7
  // is then refused where `,` or `]` is due.
  if (end < text.size() && text[end] == '0') {
    ++end;
  } else if (!digits()) {
    fail(in, start, "expected a number (a cell coordinate), found " + found_here(in));
    return std::nullopt;
  }
  // Fractions and exponents are scanned to their end although they are refused, so that the
  // message can quote the whole number. The test is on the notation: "1.0" and "1e2" are refused
  // too.
  bool whole = true;
  if (end < text.size() && text[end] == '.') {
    ++end;
    whole = false;
    if (!digits()) {
      fail(in, end, "a number needs a digit after its decimal point");
      return std::nullopt;
    }
  }
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    ++end;
    whole = false;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    if (!digits()) {
      fail(in, end, "a number needs a digit in its exponent");
      return std::nullopt;
    }
  }
  const std::string_view number = text.substr(start, end - start);
  if (!whole) {
    fail(in, start, "a cell coordinate must be a whole number, found `" + std::string(number) + "`");
    return std::nullopt;
  }
  int32_t value = 0;
  // from_chars works on a range without a terminator and reports overflow through status:
  // 2147483648 is refused, -2147483648 is accepted.
  const auto [last, status] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (status != std::errc() || last != number.data() + number.size()) {
    fail(in, start, "the coordinate `" + std::string(number) + "` does not fit a 32-bit integer");
    return std::nullopt;
  }
  in.pos = end;
  return value;
}

std::optional<CellPair> read_cell(Cursor& in) {
  if (!expect(in, '[', "opening a cell [row, column]")) return std::nullopt;
  CellPair cell{};
  for (size_t k = 0; k < 2; ++k) {
    auto number = read_coordinate(in);
    if (!number) return std::nullopt;
    cell[k] = *number;
    auto more = another(in, ']', "a cell");
    if (!more) return std::nullopt;
    // A comma must follow the first number and the bracket the second. "[4]" fails at k = 0 and
    // "[4,7,1]" at k = 1. The separator is already consumed, hence in.pos - 1.
    if (*more != (k == 0)) {
      fail(in, in.pos - 1, "a cell holds exactly two numbers, [row, column]");
      return std::nullopt;
    }
  }
  return cell;
}

std::optional<StepPair> read_step(Cursor& in) {
  if (!expect(in, '[', "opening a step [[row, column], [package row, package column]]")) return std::nullopt;
  StepPair step{};
  for (size_t k = 0; k < 2; ++k) {
    auto cell = read_cell(in);
    if (!cell) return std::nullopt;
    // Index 0 is the robot's cell and index 1 its package's; plans_by_robot relies on this order.
    step[k] = *cell;
    auto more = another(in, ']', "a step");
    if (!more) return std::nullopt;
    if (*more != (k == 0)) {
      fail(in, in.pos - 1, "a step holds exactly two cells, the robot's and its package's");
      return std::nullopt;
    }
  }
  return step;
}

std::optional<std::vector<StepPair>> read_path(Cursor& in) {
  if (!expect(in, '[', "opening a robot's path")) return std::nullopt;
  std::vector<StepPair> steps;
  skip_space(in);
  // An empty path is valid here; plans_by_robot refuses it later and names the robot.
  if (in.pos < in.text.size() && in.text[in.pos] == ']') {
    ++in.pos;
    return steps;
  }
  // After a comma another step must open, so a trailing comma before `]` is an error.
  for (;;) {
    auto step = read_step(in);
    if (!step) return std::nullopt;
    steps.push_back(*step);
    auto more = another(in, ']', "a path");
    if (!more) return std::nullopt;
    if (!*more) return steps;
  }
}

std::optional<std::vector<ResultEntry>> read_entries(Cursor& in) {
  std::vector<ResultEntry> entries;
  skip_space(in);
  // The opening brace was consumed by read_results. An empty object gives an empty list, which
  // stays distinct from null.
  if (in.pos < in.text.size() && in.text[in.pos] == '}') {
    ++in.pos;
    return entries;
  }
  for (;;) {
    skip_space(in);
    auto key = read_string(in, "opening a robot number");
    if (!key) return std::nullopt;
    if (!expect(in, ':', "after a robot number")) return std::nullopt;
    auto steps = read_path(in);
    if (!steps) return std::nullopt;
    // Keys are stored as decoded, whatever they hold; plans_by_robot decides whether they name
    // robots.
    entries.push_back(ResultEntry{std::move(*key), std::move(*steps)});
    auto more = another(in, '}', "the results");
    if (!more) return std::nullopt;
    if (!*more) return entries;
  }
}

// The value of `results`: null or the object of entries.
std::optional<Output> read_results(Cursor& in) {
  skip_space(in);
  // Only four characters are compared; in "nullx" the x is refused by the separator check in
  // read_document.
  if (in.text.substr(in.pos, 4) == "null") {
    in.pos += 4;
    return Output{std::nullopt};
  }
  if (in.pos < in.text.size() && in.text[in.pos] == '{') {
    ++in.pos;
    auto entries = read_entries(in);
    if (!entries) return std::nullopt;
    return Output{std::move(*entries)};
  }
  fail(in, in.pos, "expected `null` or `{` as the value of `results`, found " + found_here(in));
  return std::nullopt;
}

std::optional<Output> read_document(Cursor& in) {
  if (!expect(in, '{', "opening the plan document")) return std::nullopt;
  std::optional<Output> output;
  skip_space(in);
  // Caught ahead of the loop so that "{}" is told what it lacks instead of which quote was
  // expected.
  if (in.pos < in.text.size() && in.text[in.pos] == '}') {
    fail(in, in.pos, "the plan document has no member `results`");
    return std::nullopt;
  }
  for (;;) {
    skip_space(in);
    // Taken after the white space, so errors about a name point at its opening quote.
    const size_t name_at = in.pos;
    auto name = read_string(in, "opening a member name");
    if (!name) return std::nullopt;
    if (*name != "results") {
      fail(in, name_at, "unknown member \"" + *name + "\": a plan document holds only `results`");
      return std::nullopt;
    }
    // Only `results` gets this far, so a value already present means the name came twice.
    if (output) {
      fail(in, name_at, "duplicate member `results`");
      return std::nullopt;
    }
    if (!expect(in, ':', "after a member name")) return std::nullopt;
    output = read_results(in);
    if (!output) return std::nullopt;
    auto more = another(in, '}', "the plan document");
    if (!more) return std::nullopt;
    if (!*more) return output;
  }
}

}  // namespace

std::variant<Output, PlanReadError> read_plan(std::string_view text) {
  Cursor in{text, 0, std::nullopt};
  auto output = read_document(in);
  if (output) {
    skip_space(in);
    if (in.pos < text.size()) fail(in, in.pos, "unexpected text after the plan document: " + found_here(in));
  }
  // Checked before output because trailing text sets an error although a document was read. Each
  // reader that returns empty has called fail, so without an error output holds a value.
  if (in.error) return *in.error;
  return std::move(*output);
}

std::string render_plan_read_error(const PlanReadError& error) {
  return "line " + std::to_string(error.line) + ", column " + std::to_string(error.column) + ": " + error.message;
}
