/*
 * Turns the argument list into a SolveCommand in stages: the shared reader sorts the arguments by
 * the option table, then the solver is chosen and the combinations of options are checked, and
 * last the values are converted one by one. The first complaint ends the work, so the caller gets
 * either a complete command or one message. The default memory limit and the help text are
 * separate functions that share no state with the parsing.
 */
#include "solve/solve_options.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "toolkit/command_line.h"

namespace {

// The flag says whether the option takes a value. A new name also needs a branch in the loop of
// parse_options, which passes over names it has no branch for; --solver has none because it is
// read before the loop.
constexpr OptionSpec OPTIONS[] = {
    {"-i", true},         {"-o", true},       {"--solver", true},       {"--time-limit", true},
    {"--budget", true},   {"--seed", true},   {"--memory-limit", true}, {"--stats", true},
    {"--improve", false}, {"--quiet", false}, {"--map", true},          {"--scen", true},
    {"--iterations", true}, {"--progress-file", true},
    {"--agents", true},   {"--map-letters", true}, {"--suboptimality", true},
};

// The exact solver counts its examined sets in 32 bits.
constexpr uint64_t EXACT_BUDGET_MOST = UINT32_MAX;

// A finite decimal number from 1 to 1000000, read whole.
std::optional<double> suboptimality_value(const std::string& text) {
  // strtod by itself would also take leading spaces, inf, nan and hexadecimal, so the characters
  // are limited first: 1e3 goes on to be parsed, 0x10 is refused for its x.
  if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The end pointer refuses text made of allowed characters that is not one number: 1.5.2 stops at
  // the second point. 1e999 overflows to infinity and is refused as not finite. Both 1 and 1e6 are
  // themselves accepted.
  if (end != text.c_str() + text.size() || !std::isfinite(value) || value < 1 || value > 1e6) return std::nullopt;
  return value;
}

}  // namespace

const char* solver_name(SolverKind solver) {
  switch (solver) {
    case SolverKind::Fleet: return "fleet";
    case SolverKind::Optimal: return "optimal";
    // Exact shares the return after the switch, so the function returns a name on every path.
    // Without a default label, a compiler that warns about unhandled enumerators can point here
    // when a solver is added.
    case SolverKind::Exact: break;
  }
  return "exact";
}

std::variant<SolveCommand, OptionsError> parse_options(const std::vector<std::string>& arguments) {
  auto parsed = parse_command_line(arguments, OPTIONS);
  if (auto* why = std::get_if<std::string>(&parsed)) return OptionsError{*why};
  const CommandLine& line = std::get<CommandLine>(parsed);
  SolveCommand options;
  // Help is answered before the checks below, so --help beside options that do not go together
  // still gives the help text. A complaint from parse_command_line comes first, though.
  if (line.help) {
    options.help = true;
    return options;
  }
  if (!line.operands.empty())
    return OptionsError{"unexpected argument " + quoted(line.operands[0]) + ": the problem is read with -i FILE"};
  // The solver first: which options apply, and the budget's range, depend on it.
  if (auto solver = option_value(line, "--solver")) {
    // Without --solver the member's initial value, Exact, stands and the checks below treat the
    // run as an exact one.
    if (*solver == "exact") options.solver = SolverKind::Exact;
    else if (*solver == "fleet") options.solver = SolverKind::Fleet;
    else if (*solver == "optimal") options.solver = SolverKind::Optimal;
    else return OptionsError{"unknown solver " + quoted(*solver) + ": use exact, fleet or optimal"};
  }
  const bool fleet = options.solver == SolverKind::Fleet;
  if (options.solver != SolverKind::Optimal && option_given(line, "--suboptimality"))
    return OptionsError{"--suboptimality applies to the optimal solver only: give --solver optimal"};
  // The optimal solver counts its examined sets in 64 bits, as the fleet its orders.
  const bool wide_budget = options.solver != SolverKind::Exact;
  // These checks look at whether an option is present, not at its value, so --seed x with the
  // exact solver is refused because the seed does not apply. The complaint follows the order of
  // this list, not that of the command line.
  for (const char* fleet_only : {"--seed", "--improve", "--iterations", "--progress-file"})
    if (!fleet && option_given(line, fleet_only))
      return OptionsError{std::string(fleet_only) + " applies to the fleet solver only: give --solver fleet"};
  // Other solvers were refused these two options just above, so this complaint is reached with the
  // fleet solver.
  for (const char* improving : {"--iterations", "--progress-file"})
    if (!option_given(line, "--improve") && option_given(line, improving))
      return OptionsError{std::string(improving) + " goes with --improve"};
  // A problem document, or a map and a scenario to make one of.
  const bool map = option_given(line, "--map"), scenario = option_given(line, "--scen");
  // Tested before the pairing check, so that -i with --map alone is told about the conflict rather
  // than asked for a --scen that would not help.
  if ((map || scenario) && option_given(line, "-i"))
    return OptionsError{"-i reads a problem document and --map with --scen makes one: give one of the two"};
  // From here on `map` and `scenario` are equal, so each of the next two checks may test either
  // one. benchmark_input relies on this too: it dereferences both paths without looking.
  if (map != scenario) return OptionsError{"--map FILE and --scen FILE go together"};
  if (option_given(line, "--agents") && !scenario) return OptionsError{"--agents K goes with --map FILE --scen FILE"};
  if (option_given(line, "--map-letters") && !map) return OptionsError{"--map-letters goes with --map FILE"};
  for (const auto& option : line.options) {
    // Named copies, since a lambda may not capture a structured binding in every compiler this builds with.
    const std::string& name = option.first;
    const std::string& value = option.second;
    // Starts empty for each option; a branch refuses its value by filling it, and the test at the
    // foot of the loop turns it into the error.
    std::optional<std::string> why;
    // On a refusal this gives none and sets `why`. The caller may store the none without checking,
    // because the half-filled command is then dropped.
    const auto number = [&](uint64_t lowest, uint64_t highest, const char* unit) -> std::optional<uint64_t> {
      auto read = whole_number(name, value, lowest, highest, unit);
      if (auto* complaint = std::get_if<std::string>(&read)) {
        why = *complaint;
        return std::nullopt;
      }
      return std::get<uint64_t>(read);
    };
    // This has to come before the branches that store a path: --map= counts as given in the checks
    // above, and its empty text would otherwise be stored as a file name.
    if ((name == "-i" || name == "-o" || name == "--stats" || name == "--map" || name == "--scen" ||
         name == "--progress-file") &&
        value.empty()) {
      why = name + " needs a file name, not an empty one";
    } else if (name == "-i") {
      options.input_path = value;
    } else if (name == "-o") {
      options.output_path = value;
    } else if (name == "--map") {
      options.map_path = value;
    } else if (name == "--scen") {
      options.scenario_path = value;
    } else if (name == "--agents") {
      // Zero is refused, so a count that is present cannot be confused with the 0 that means
      // unknown in run_instance_name.
      options.agents = number(1, 1000000, "");
    } else if (name == "--map-letters") {
      if (auto letters = map_letters_named(value)) options.map_letters = *letters;
      else why = "--map-letters needs benchmark or competition, not " + quoted(value);
    } else if (name == "--stats") {
      options.stats_path = value;
    } else if (name == "--time-limit") {
      auto read = seconds_value(name, value);
      if (auto* complaint = std::get_if<std::string>(&read)) why = *complaint;
      else options.time_limit = std::get<double>(read);
    } else if (name == "--budget") {
      // The budget 4294967296 is one too many for the exact solver, yet fits the other two. This
      // is why the solver must be settled before the loop, wherever --solver stands among the
      // arguments.
      options.budget = number(1, wide_budget ? UINT64_MAX : EXACT_BUDGET_MOST, fleet ? "orders" : "nodes");
    } else if (name == "--suboptimality") {
      options.suboptimality = suboptimality_value(value);
      // suboptimality_value gives no message of its own, so a missing value is turned into the
      // complaint here.
      if (!options.suboptimality) why = "--suboptimality needs a number from 1 to 1000000, not " + quoted(value);
    } else if (name == "--seed") {
      options.seed = number(0, UINT64_MAX, "").value_or(0);
    } else if (name == "--memory-limit") {
      options.memory_limit_mib = number(1, UINT64_MAX, "MiB");
    } else if (name == "--iterations") {
      options.iterations = number(1, UINT64_MAX, "groups");
    } else if (name == "--progress-file") {
      options.progress_path = value;
    } else if (name == "--improve") {
      options.improve = true;
    } else if (name == "--quiet") {
      options.quiet = true;
    }
    if (why) return OptionsError{*why};
  }
  return options;
}

uint64_t default_memory_limit_mib() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  // sysconf gives -1 for a figure it cannot tell. The fallback is 4 * 1024 = 4096 MiB.
  if (pages <= 0 || page <= 0) return uint64_t{4} << 10;
  // The shift applies last, to the whole product in bytes. With 4194304 pages of 4096 bytes, half
  // is 2097152 pages or 8589934592 bytes, and shifting by 20 gives 8192 MiB. Halving first also
  // keeps the product smaller.
  return static_cast<uint64_t>(pages) / 2 * static_cast<uint64_t>(page) >> 20;
}

// The defaults, ranges and exit statuses in this text are written out by hand, so a change to any
// of them in the code has to be repeated here.
std::string usage_text() {
  return "usage: pushplan-solve [-i PROBLEM | --map FILE.map --scen FILE.scen [--agents K]\n"
         "                      [--map-letters benchmark|competition]] [-o ANSWER] [--solver exact|fleet|optimal]\n"
         "                      [--time-limit SECONDS] [--budget N] [--seed S] [--memory-limit MIB]\n"
         "                      [--stats FILE.csv] [--improve] [--suboptimality W] [--quiet]\n"
         "                      [--iterations N] [--progress-file FILE.csv]\n"
         "\n"
         "Reads a problem document (standard input by default) and writes the answer document\n"
         "(standard output by default), the same documents as pushplan.\n"
         "\n"
         "  --map M --scen S a grid benchmark map and scenario instead: the problem pushplan-import makes\n"
         "  --agents K       exactly K robots, the first K rows of the scenario that can be used, or refused\n"
         "                   (default: every row that can be used)\n"
         "  --map-letters L  benchmark: . G S free, @ O T W blocked (the default); competition: only @ T block\n"
         "  --solver exact   conflict-based search, pushplan's own answer (the default)\n"
         "  --solver fleet   prioritized planning for large fleets: fast, not optimal\n"
         "  --solver optimal conflict-based search for the lowest sum of costs, with its proof (or of no plan)\n"
         "  --time-limit S   stop after S seconds of solving (fleet: 9.5 unless given; 1e9 or more: no limit)\n"
         "  --budget N       exact: examined nodes (default 5000); fleet: orders tried (default 10000);\n"
         "                   optimal: examined nodes (default: no limit, 60 s)\n"
         "  --seed S         fleet: the seed of the order shuffles (default 0)\n"
         "  --memory-limit M stop when the process holds more than M MiB (default: half the machine's memory)\n"
         "  --stats FILE     append a row of statistics to FILE (the header once)\n"
         "  --improve        fleet: keep improving the plan until the time limit, replanning groups of\n"
         "                   robots among the others' paths and keeping them when cheaper\n"
         "  --iterations N   with --improve: stop after N groups; with a seed, the same plan on every run\n"
         "                   that the time limit does not cut short\n"
         "  --progress-file F  with --improve: the best sum of costs over time into F (CSV: seconds,\n"
         "                   iteration, best_sum_of_costs)\n"
         "  --suboptimality W optimal: a plan within W times the lowest sum of costs, found sooner (default 1)\n"
         "  --quiet          no progress line on standard error\n"
         "An option is given at most once, as --name VALUE or --name=VALUE.\n"
         "\n"
         "Exit status: 0 plan, 1 no plan, 2 bad arguments, 3 bad input, 4 memory limit reached or memory\n"
         "exhausted, 70 internal fault (a plan that failed the plan check, reported instead of written),\n"
         "101 the answer or the statistics cannot be written.\n";
}
