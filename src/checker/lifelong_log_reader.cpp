/*
 * Reads the JSON text of a lifelong log in one forward pass, without building a tree. A Cursor
 * takes one token at a time, and the reader fills the document as members come, in whatever order,
 * skipping those it does not know. The first thing that does not fit ends the reading with a
 * sentence, mostly with the byte reached. Only the form is checked here; whether the steps and
 * events obey the rules is left to check_lifelong_log.
 */
#include <cctype>
#include <charconv>
#include <optional>

#include "checker/lifelong_log.h"

namespace {

// `at` is the next unread byte. The text is only viewed, so it must outlive the cursor.
struct Cursor {
  std::string_view text;
  size_t at = 0;

  // isspace is undefined for negative values, hence the cast to unsigned char.
  void skip_space() {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  }
  // On a mismatch only white space is consumed, so the caller can go on to try another character.
  bool take(char c) {
    skip_space();
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  std::optional<int64_t> integer() {
    skip_space();
    int64_t value = 0;
    // Parsing stops at the first character that is no digit: 12.5 yields 12 and leaves .5, which
    // the caller's next take refuses. A number too large for 64 bits is an error and gives
    // nothing.
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    at = static_cast<size_t>(end - text.data());
    return value;
  }
  std::optional<std::string> string() {
    if (!take('"')) return std::nullopt;
    const size_t end = text.find('"', at);
    if (end == std::string_view::npos) return std::nullopt;
    std::string value(text.substr(at, end - at));
    at = end + 1;
    return value;
  }
  // Skips one value of any kind (numbers, strings, arrays, objects).
  bool skip_value() {
    skip_space();
    if (at >= text.size()) return false;
    if (text[at] == '"') return string().has_value();
    if (text[at] == '[' || text[at] == '{') {
      int depth = 0;
      for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
          if (!string()) return false;
          // string() stops just past the closing quote and the loop then adds one. Without
          // stepping back, the bracket that ends ["a"] would be jumped over and the depth would
          // never return to 0.
          --at;
        } else if (c == '[' || c == '{') {
          ++depth;
        } else if ((c == ']' || c == '}') && --depth == 0) {
          ++at;
          return true;
        }
      }
      return false;
    }
    while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']') ++at;
    // A bare value such as a number or true ends before the comma or closing bracket, which stays
    // for the caller to take.
    return true;
  }
  std::string where() const { return "at byte " + std::to_string(at); }
};

// An empty result means success here; a string is the complaint.
std::optional<std::string> read_figures(Cursor& in, LifelongLogDocument& log) {
  if (!in.take('{')) return "figures are not an object " + in.where();
  if (in.take('}')) return std::nullopt;
  do {
    const auto name = in.string();
    if (!name || !in.take(':')) return "a figure without a name " + in.where();
    if (*name == "tasks_finished" || *name == "tasks_skipped") {
      const auto value = in.integer();
      if (!value) return *name + " is not a whole number";
      (*name == "tasks_finished" ? log.tasks_finished : log.tasks_skipped) = *value;
    } else if (!in.skip_value()) {
      return "an unreadable figure " + in.where();
    }
  } while (in.take(','));
  if (!in.take('}')) return "figures do not end " + in.where();
  return std::nullopt;
}

}  // namespace

std::variant<LifelongLogDocument, std::string> read_lifelong_log(std::string_view text) {
  Cursor in{text};
  LifelongLogDocument log;
  if (!in.take('{')) return std::string("the log is not a JSON object");
  bool has_steps = false;
  do {
    const auto name = in.string();
    if (!name || !in.take(':')) return "a member without a name " + in.where();
    if (*name == "height" || *name == "width" || *name == "robots") {
      const auto value = in.integer();
      // The upper limit of 2^30 makes the casts to int32_t below lossless.
      if (!value || *value < 0 || *value > (int64_t{1} << 30)) return *name + " is not a usable whole number";
      if (*name == "height") log.height = static_cast<int32_t>(*value);
      if (*name == "width") log.width = static_cast<int32_t>(*value);
      if (*name == "robots") log.robots = static_cast<size_t>(*value);
    } else if (*name == "steps") {
      has_steps = true;
      if (!in.take('[')) return std::string("steps is not an array");
      // The empty array is handled first, because the loop expects at least one element.
      if (!in.take(']')) {
        do {
          if (!in.take('[')) return "a step is not an array " + in.where();
          std::vector<int32_t> cells;
          if (!in.take(']')) {
            do {
              const auto value = in.integer();
              // -1 is let through because it stands for a robot without a package on the map.
              if (!value || *value < -1 || *value > INT32_MAX) return "a cell is not a cell number " + in.where();
              cells.push_back(static_cast<int32_t>(*value));
            } while (in.take(','));
            if (!in.take(']')) return "a step does not end " + in.where();
          }
          log.steps.push_back(std::move(cells));
        } while (in.take(','));
        if (!in.take(']')) return "steps do not end " + in.where();
      }
    } else if (*name == "events") {
      if (!in.take('[')) return std::string("events is not an array");
      if (!in.take(']')) {
        do {
          LogEvent event;
          const bool ok = in.take('[');
          // Each part is read only if the one before it succeeded, so testing the last one covers
          // them all. A good event looks like [3, "assigned", 7, 2].
          const auto step = ok ? in.integer() : std::nullopt;
          const auto kind = step && in.take(',') ? in.string() : std::nullopt;
          const auto task = kind && in.take(',') ? in.integer() : std::nullopt;
          const auto robot = task && in.take(',') ? in.integer() : std::nullopt;
          if (!robot || !in.take(']')) return "an event is not [step, kind, task, robot] " + in.where();
          event.step = *step;
          event.kind = *kind;
          event.task = static_cast<int32_t>(*task);
          event.robot = static_cast<int32_t>(*robot);
          log.events.push_back(std::move(event));
        } while (in.take(','));
        if (!in.take(']')) return "events do not end " + in.where();
      }
    } else if (*name == "figures") {
      if (auto why = read_figures(in, log)) return *why;
    } else if (!in.skip_value()) {
      return "an unreadable member " + in.where();
    }
  } while (in.take(','));
  if (!in.take('}')) return "the log does not end " + in.where();
  if (!has_steps || log.steps.empty()) return std::string("the log has no steps");
  return log;
}
