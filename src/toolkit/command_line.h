// The command line of every program (pushplan-solve, pushplan-check,
// pushplan-view, pushplan-import, pushplan_bench), read by one set of rules:
// an option is named in its program's table and given at most once; a long
// option's value follows it or is joined to it by "=" (--seed 7, --seed=7);
// "--help" or "-h" anywhere asks for the help, which every program prints on
// standard output with its exit statuses, exiting 0; an argument that is not
// an option (or is "-") is an operand. What cannot be used is one line on
// standard error, "NAME: WHY (see NAME --help)", and exit status 2. Numbers
// are read by the functions below, whose complaints name the range.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

inline constexpr int EXIT_BAD_ARGUMENTS = 2;

// What a program's own parser returns when the help was asked for.
struct HelpWanted {};

struct OptionSpec {
  const char* name;  // "--seed", "-o"
  bool takes_value;
};

struct CommandLine {
  std::vector<std::string> operands;
  // Each option given, with its value ("" for a flag), in the order given.
  std::vector<std::pair<std::string, std::string>> options;
  bool help = false;
};

std::variant<CommandLine, std::string> parse_command_line(const std::vector<std::string>& arguments,
                                                          std::span<const OptionSpec> known);

// The value of an option given, or none.
std::optional<std::string> option_value(const CommandLine& line, std::string_view name);
bool option_given(const CommandLine& line, std::string_view name);

// Plain decimal digits from `lowest` to `highest`; otherwise "OPTION needs a
// whole number[ of UNIT] from LOWEST to HIGHEST, not 'TEXT'".
std::variant<uint64_t, std::string> whole_number(std::string_view option, std::string_view text, uint64_t lowest,
                                                 uint64_t highest, std::string_view unit = "");

// A finite decimal number above 0 and at most `highest` (none: no top), as
// "2", "0.25", ".5" or "1e9"; otherwise "OPTION needs a number of seconds
// above 0[ and at most HIGHEST], not 'TEXT'".
std::variant<double, std::string> seconds_value(std::string_view option, std::string_view text,
                                                std::optional<double> highest = std::nullopt);

// "'TEXT'", the form in which every complaint quotes what was given.
std::string quoted(std::string_view text);

// The one line for arguments that cannot be used; returns EXIT_BAD_ARGUMENTS.
int refuse_arguments(const char* program, const std::string& why);

// The help on standard output; false when it could not be written whole.
bool print_help(std::string_view text);
