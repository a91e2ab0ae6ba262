/*
 * Turns the bench's arguments into BenchOptions in two stages: parse_command_line splits them by
 * the table of options, then each value is checked for its meaning. The first problem found ends
 * the parse with its text, and once the split succeeds, a request for help wins over any complaint
 * about folders or values.
 */
#include "campaign/bench_options.h"

#include "model/text.h"

namespace {

// In seconds. A deadline of 1e6 s is 1e9 ms, which still fits the int that poll takes.
constexpr double LONGEST_TIMEOUT = 1e6;
constexpr uint32_t MOST_JOBS = 256;

constexpr OptionSpec OPTIONS[] = {{"--expected", true}, {"--timeout", true}, {"--filter", true},
                                  {"--csv", true},      {"--jobs", true},    {"--solver", true}};

}  // namespace

std::variant<BenchOptions, HelpWanted, std::string> parse_bench_arguments(const std::vector<std::string>& args) {
  auto parsed = parse_command_line(args, OPTIONS);
  if (auto* why = std::get_if<std::string>(&parsed)) return *why;
  const CommandLine& line = std::get<CommandLine>(parsed);
  if (line.help) return HelpWanted{};
  BenchOptions options;
  if (line.operands.size() > 1) return cat("expected one suite folder, found a second: ", quoted(line.operands[1]));
  if (line.operands.empty()) return std::string("expected a suite folder");
  options.suite = line.operands[0];
  for (const auto& [name, value] : line.options) {
    // An empty filter is allowed because empty text is found in every file name, so it selects the
    // whole suite.
    if (value.empty() && name != "--filter") return cat(name, " needs a value, not an empty one");
    if (name == "--expected") {
      options.expected = value;
    } else if (name == "--timeout") {
      auto limit = seconds_value(name, value, LONGEST_TIMEOUT);
      if (auto* why = std::get_if<std::string>(&limit)) return *why;
      options.timeout_seconds = std::get<double>(limit);
    } else if (name == "--filter") {
      options.filter = value;
    } else if (name == "--csv") {
      options.csv = value;
    } else if (name == "--jobs") {
      auto jobs = whole_number(name, value, 1, MOST_JOBS);
      if (auto* why = std::get_if<std::string>(&jobs)) return *why;
      options.jobs = static_cast<uint32_t>(std::get<uint64_t>(jobs));
    } else {
      // This branch takes every name not matched above, so a new entry in OPTIONS needs its own
      // branch or its value is read as a solver name.
      const auto solver = solver_named(value);
      if (!solver) return cat("unknown solver ", quoted(value), ": use exact or fleet");
      options.solver = *solver;
    }
  }
  return options;
}
