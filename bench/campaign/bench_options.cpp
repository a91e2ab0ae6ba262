/*
 * Reads the arguments once, left to right, and returns at the first one that settles the result: a
 * help request, or a message saying what is wrong. The helpers check a number's text and range and
 * return nothing on refusal; the parser words the message. That the folder is missing shows only
 * after the loop, since it may stand anywhere among the options.
 */
#include "campaign/bench_options.h"

#include <cstdlib>
#include <optional>

#include "common/digits.h"
#include "common/text.h"

namespace {

constexpr double LONGEST_TIMEOUT = 1e6;
constexpr uint32_t MOST_JOBS = 256;

// Plain decimal text ("60", "0.2", ".5"): no sign, no exponent, no words, so
// that "abc", "-1" and "inf" are refused rather than read as something else.
std::optional<double> seconds(const std::string& text) {
  bool digit = false, point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c == '.' && !point) point = true;
    else return std::nullopt;
  }
  // The loop lets "" and "." through, so at least one digit is asked for here.
  if (!digit || text.size() > 20) return std::nullopt;
  const double value = std::strtod(text.c_str(), nullptr);
  if (value <= 0 || value > LONGEST_TIMEOUT) return std::nullopt;
  return value;
}

std::optional<uint32_t> job_count(const std::string& text) {
  const auto value = digits_value(text, 3);
  // 256 passes, 0 and 257 do not, so the cast below loses nothing.
  if (!value || *value == 0 || *value > MOST_JOBS) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

}  // namespace

std::variant<BenchOptions, HelpWanted, std::string> parse_bench_arguments(const std::vector<std::string>& args) {
  BenchOptions options;
  std::vector<std::string> seen;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") return HelpWanted{};
    const bool takes_value = arg == "--expected" || arg == "--timeout" || arg == "--filter" || arg == "--csv" ||
                             arg == "--jobs" || arg == "--solver";
    if (!takes_value) {
      // A lone "-" is not an option and is taken as the suite folder.
      if (arg.size() > 1 && arg[0] == '-') return cat("unknown option ", arg);
      if (!options.suite.empty()) return cat("expected one suite folder, found a second: ", arg);
      options.suite = arg;
      continue;
    }
    if (i + 1 == args.size()) return cat(arg, " needs a value");
    for (const std::string& earlier : seen)
      if (earlier == arg) return cat(arg, " is given twice");
    seen.push_back(arg);
    // Moves past the value, so "--filter --help" filters on the text "--help" and does not ask for
    // help.
    const std::string& value = args[++i];
    if (value.empty() && arg != "--filter") return cat(arg, " needs a value");
    if (arg == "--expected") {
      options.expected = value;
    } else if (arg == "--timeout") {
      const auto limit = seconds(value);
      if (!limit) return cat("--timeout needs a number of seconds above 0 and at most 1000000, not \"", value, "\"");
      options.timeout_seconds = *limit;
    } else if (arg == "--filter") {
      options.filter = value;
    } else if (arg == "--csv") {
      options.csv = value;
    } else if (arg == "--jobs") {
      const auto jobs = job_count(value);
      if (!jobs)
        return cat("--jobs needs a whole number from 1 to ", std::to_string(MOST_JOBS), ", not \"", value, "\"");
      options.jobs = *jobs;
    } else {
      // Only --solver is left here; an option added to takes_value needs its own branch above.
      const auto solver = solver_named(value);
      if (!solver) return cat("unknown solver \"", value, "\" (known: ", KNOWN_SOLVERS, ")");
      options.solver = *solver;
    }
  }
  if (options.suite.empty()) return std::string("expected a suite folder");
  return options;
}
