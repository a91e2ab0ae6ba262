/*
 * Splits a program's arguments into operands and options using that program's own option table,
 * then converts option values to bounded numbers. Parsing stops at the first complaint, which
 * comes back as text in the variant instead of being printed. Values stay strings until a caller
 * passes them to the number readers, whose complaints name the option and its range.
 */
#include "toolkit/command_line.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "model/text.h"

namespace {

const OptionSpec* find_option(std::span<const OptionSpec> known, std::string_view name) {
  for (const OptionSpec& option : known)
    if (name == option.name) return &option;
  return nullptr;
}

std::string decimal_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

}  // namespace

std::string quoted(std::string_view text) { return cat("'", text, "'"); }

std::variant<CommandLine, std::string> parse_command_line(const std::vector<std::string>& arguments,
                                                          std::span<const OptionSpec> known) {
  CommandLine line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      // Help asked for anywhere is given, whatever else the line holds.
      line.help = true;
      return line;
    }
    // An empty argument and a lone "-" count as operands too.
    if (argument.size() < 2 || argument[0] != '-') {
      line.operands.push_back(argument);
      continue;
    }
    std::string name = argument;
    std::optional<std::string> joined;
    // Only long options are split, and at the first "=": "--out=a=b" has the value "a=b", while
    // "-o=x" is looked up whole. "--seed=" gives an empty value and does not take the next
    // argument.
    if (const size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string::npos) {
      name = argument.substr(0, equals);
      joined = argument.substr(equals + 1);
    }
    const OptionSpec* option = find_option(known, name);
    if (!option) return cat("unknown option ", quoted(name));
    // Refusing repeats here means option_value can stop at its first match.
    if (option_given(line, name)) return cat(name, " is given twice; give each option once");
    if (!option->takes_value) {
      // Tests whether "=" was present, not what followed it, so "--flag=" is refused as well.
      if (joined) return cat(name, " takes no value");
      line.options.emplace_back(name, "");
      continue;
    }
    if (!joined) {
      if (i + 1 == arguments.size()) return cat(name, " needs a value");
      // The next argument is consumed whatever it begins with, so in "--seed -5" the text "-5" is
      // the value and is left to the number reader to refuse.
      joined = arguments[++i];
    }
    line.options.emplace_back(name, *joined);
  }
  return line;
}

std::optional<std::string> option_value(const CommandLine& line, std::string_view name) {
  for (const auto& [given, value] : line.options)
    if (given == name) return value;
  return std::nullopt;
}

// A flag is stored with an empty value, which still counts as given because only presence is
// tested.
bool option_given(const CommandLine& line, std::string_view name) { return option_value(line, name).has_value(); }

std::variant<uint64_t, std::string> whole_number(std::string_view option, std::string_view text, uint64_t lowest,
                                                 uint64_t highest, std::string_view unit) {
  uint64_t value = 0;
  bool digits = !text.empty();
  for (const char c : text) digits = digits && c >= '0' && c <= '9';
  // Digits alone, so that "-1", "+2", " 3" and "0x10" are refused rather than read as something else.
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // A number too large for 64 bits sets error, so it is refused and does not wrap. Both bounds are
  // inclusive.
  const bool read = digits && error == std::errc{} && stop == end;
  if (read && value >= lowest && value <= highest) return value;
  return cat(option, " needs a whole number", unit.empty() ? "" : " of ", unit, " from ", std::to_string(lowest),
             " to ", std::to_string(highest), ", not ", quoted(text));
}

std::variant<double, std::string> seconds_value(std::string_view option, std::string_view text,
                                                std::optional<double> highest) {
  double value = 0;
  const char* end = text.data() + text.size();
  // A sign, "inf" and "nan" are refused: a count of seconds is written with digits.
  const bool plain = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.');
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // "5s" fails because reading stops before the end, "1e999" because it is out of range, and "0"
  // because the value must be above 0.
  if (plain && error == std::errc{} && stop == end && std::isfinite(value) && value > 0 &&
      (!highest || value <= *highest))
    return value;
  return cat(option, " needs a number of seconds above 0", highest ? " and at most " : "",
             highest ? decimal_text(*highest) : "", ", not ", quoted(text));
}

int refuse_arguments(const char* program, const std::string& why) {
  std::fprintf(stderr, "%s: %s (see %s --help)\n", program, why.c_str(), program);
  return EXIT_BAD_ARGUMENTS;
}

bool print_help(std::string_view text) {
  // Output is buffered, so a full disk may show only at the flush; both results count.
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}
