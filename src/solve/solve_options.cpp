#include "solve/solve_options.h"

#include <unistd.h>

#include <charconv>
#include <cmath>

namespace {

std::optional<uint64_t> whole_number(const std::string& text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

std::optional<double> seconds(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

OptionsError complaint(const std::string& what) { return {what + " (see --help)"}; }

}  // namespace

std::variant<SolveOptions, OptionsError> parse_options(const std::vector<std::string>& arguments) {
  SolveOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    if (const size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    const auto flag = [&]() -> std::optional<OptionsError> {
      if (value) return complaint("option " + name + " takes no value");
      return std::nullopt;
    };
    const auto take = [&]() -> std::optional<std::string> {
      if (value) return value;
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    if (name == "--help" || name == "-h") {
      if (auto error = flag()) return *error;
      options.help = true;
    } else if (name == "--improve") {
      if (auto error = flag()) return *error;
      options.improve = true;
    } else if (name == "--quiet") {
      if (auto error = flag()) return *error;
      options.quiet = true;
    } else if (name == "-i" || name == "-o" || name == "--stats" || name == "--solver" || name == "--time-limit" ||
               name == "--budget" || name == "--seed" || name == "--memory-limit") {
      const auto text = take();
      if (!text) return complaint("option " + name + " needs a value");
      if ((name == "-i" || name == "-o" || name == "--stats") && text->empty())
        return complaint("option " + name + " needs a file name, not an empty one");
      if (name == "-i") {
        options.input_path = *text;
      } else if (name == "-o") {
        options.output_path = *text;
      } else if (name == "--stats") {
        options.stats_path = *text;
      } else if (name == "--memory-limit") {
        options.memory_limit_mib = whole_number(*text);
        if (!options.memory_limit_mib || *options.memory_limit_mib == 0)
          return complaint("--memory-limit needs a positive whole number of MiB, not '" + *text + "'");
      } else if (name == "--solver") {
        if (*text == "exact") {
          options.solver = SolverKind::Exact;
        } else if (*text == "fleet") {
          options.solver = SolverKind::Fleet;
        } else {
          return complaint("unknown solver '" + *text + "': use exact or fleet");
        }
      } else if (name == "--time-limit") {
        options.time_limit = seconds(*text);
        if (!options.time_limit)
          return complaint("--time-limit needs a positive number of seconds, not '" + *text + "'");
      } else if (name == "--budget") {
        options.budget = whole_number(*text);
        if (!options.budget || *options.budget == 0)
          return complaint("--budget needs a positive whole number, not '" + *text + "'");
      } else {
        const auto seed = whole_number(*text);
        if (!seed) return complaint("--seed needs a whole number, not '" + *text + "'");
        options.seed = *seed;
      }
    } else {
      return complaint("unknown argument '" + arguments[i] + "'");
    }
  }
  if (options.improve && options.solver != SolverKind::Fleet) return complaint("--improve needs --solver fleet");
  if (options.solver == SolverKind::Exact && options.budget && *options.budget > UINT32_MAX)
    return complaint("--budget for the exact solver is at most 4294967295");
  return options;
}

uint64_t default_memory_limit_mib() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return uint64_t{4} << 10;
  return static_cast<uint64_t>(pages) / 2 * static_cast<uint64_t>(page) >> 20;
}

std::string usage_text() {
  return "usage: pushplan-solve [-i PROBLEM] [-o ANSWER] [--solver exact|fleet] [--time-limit SECONDS]\n"
         "                      [--budget NODES] [--seed S] [--memory-limit MIB] [--stats FILE.csv]\n"
         "                      [--improve] [--quiet]\n"
         "\n"
         "Reads a problem document (standard input by default) and writes the answer document\n"
         "(standard output by default), the same documents as pushplan.\n"
         "\n"
         "  --solver exact   conflict-based search, pushplan's own answer (the default)\n"
         "  --solver fleet   prioritized planning for large fleets: fast, not optimal\n"
         "  --time-limit S   stop after S seconds of solving (fleet: 9.5 unless given; 1e9 or more: no limit)\n"
         "  --budget N       exact: examined nodes (default 5000); fleet: orders tried (default 10000)\n"
         "  --seed S         fleet: the seed of the order shuffles (default 0)\n"
         "  --memory-limit M stop when the process holds more than M MiB (default: half the machine's memory)\n"
         "  --stats FILE     append a row of statistics to FILE (the header once)\n"
         "  --improve        fleet: keep improving the plan until the time limit\n"
         "  --quiet          no progress line on standard error\n"
         "\n"
         "Exit status: 0 plan, 1 no plan, 2 bad arguments, 3 bad input, 4 memory limit reached,\n"
         "70 internal fault (a plan that failed the plan check, reported instead of written), 101 output failure.\n";
}
