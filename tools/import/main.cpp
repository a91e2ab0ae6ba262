// pushplan-import MAP.map --robots N [--packages FRACTION] [--seed S]
// [--max-dist D] [--robot-radius R] [--map-letters L] [-o FILE]: turns a map of
// the grid benchmark format into a problem document with N robots,
// round(FRACTION * N) of them with a package (all by default), placed from the
// seed (0 by default), each package at most D pushes from its goal and each
// robot at most R steps from its package. With --scen FILE --agents K instead,
// the first K rows of a scenario file that can be used give the packages and
// their goals. The output file is replaced whole or not at all. Exit status: 0
// written, 1 the robots cannot be placed from the seed, 2 an unreadable map or
// scenario, a scenario with fewer than K usable rows, bad arguments or a failed
// write, 4 out of memory.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/text.h"
#include "scenario/benchmark_problem.h"
#include "scenario/placement.h"
#include "toolkit/command_line.h"
#include "toolkit/tool_files.h"
#include "toolkit/tool_main.h"

namespace {

constexpr int WRITTEN = 0;
constexpr int NOT_PLACEABLE = 1;
constexpr int UNREADABLE = 2;

const char* const HELP =
    "usage: pushplan-import MAP.map --robots N [--packages FRACTION] [--seed S] [--max-dist D] [--robot-radius R] "
    "[--map-letters benchmark|competition] [-o FILE]\n"
    "       pushplan-import MAP.map --scen FILE.scen --agents K [--map-letters benchmark|competition] [-o FILE]\n"
    "\n"
    "Turns a map of the grid benchmark format into a problem document: N robots placed from the\n"
    "seed, or K robots from the first K rows of a scenario file that can be used, refused when\n"
    "fewer can. --map-letters competition reads a map of the lifelong competition, where only @\n"
    "and T block (default: benchmark, . G S free and @ O T W blocked). -o - or no -o writes to\n"
    "standard output. An option is given at most once, as --name VALUE or --name=VALUE.\n"
    "\n"
    "Exit status: 0 written, 1 the robots cannot be placed from the seed, 2 bad arguments, an\n"
    "unreadable map or scenario file, a scenario with fewer than K usable rows or a failed write,\n"
    "4 out of memory.\n";

// A decimal fraction from 0 to 1 ("0", "1", "0.25", ".5", "1.0"), kept as
// numerator / 10^digits so that the package count is exact.
struct Fraction {
  // The default of 1/1 gives every robot a package when --packages is absent.
  uint64_t numerator = 1;
  uint64_t denominator = 1;
};

struct Arguments {
  std::string map_path;
  uint32_t robots = 0;
  Fraction package_share;
  uint64_t seed = 0;
  // Left unset when the option is absent, and passed on to the placement in that state, so "no
  // limit given" needs no special number.
  std::optional<uint32_t> max_dist;
  std::optional<uint32_t> robot_radius;
  std::string scenario_path;  // empty: robots placed from the seed
  uint32_t agents = 0;
  MapLetters letters = MapLetters::Benchmark;
  std::string output = "-";
};

// Reads the digits on both sides of the point as one integer and takes a power of ten from the
// number of decimals: "0.25" gives 025, so 25/100, and ".5" gives 5/10. "1." is accepted as 1/1.
std::optional<Fraction> fraction(const std::string& text) {
  const size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  // Without a point, `point` is npos and point + 1 would wrap to 0, so the whole text would be
  // taken again as decimals.
  const std::string decimals = point == std::string::npos ? "" : text.substr(point + 1);
  // One side may be empty but not both, which refuses "" and ".". At most ten digits remain, so
  // neither the numerator nor the denominator can overflow 64 bits.
  if ((whole.empty() && decimals.empty()) || whole.size() > 1 || decimals.size() > 9) return std::nullopt;
  Fraction value{0, 1};
  for (char c : whole + decimals) {
    // This also refuses signs, spaces and a second point, which ends up in `decimals`, as in
    // "0.1.2".
    if (c < '0' || c > '9') return std::nullopt;
    value.numerator = value.numerator * 10 + static_cast<uint64_t>(c - '0');
  }
  for (size_t k = 0; k < decimals.size(); ++k) value.denominator *= 10;
  // Refuses values above one: "1.5" is 15/10 and "2" is 2/1, while "1.0" is 10/10 and passes.
  if (value.numerator > value.denominator) return std::nullopt;
  return value;
}

// round(fraction * robots), halves rounded up.
uint32_t package_count(const Fraction& share, uint32_t robots) {
  // Adds one half before the division, all in integers: 5/10 of 5 robots is (2*5*5 + 10) / 20 = 3.
  // The 64-bit numerator makes the whole product 64-bit; with at most 10^9 and 1000000 robots it
  // stays near 2*10^15. As the share is at most 1, the result never exceeds `robots`.
  return static_cast<uint32_t>((2 * share.numerator * robots + share.denominator) / (2 * share.denominator));
}

// True marks an option that takes a value. A name added here also needs its own branch in
// set_option, or its value is taken as the output file.
constexpr OptionSpec OPTIONS[] = {{"--robots", true},   {"--packages", true},     {"--seed", true},
                                  {"--max-dist", true}, {"--robot-radius", true}, {"--scen", true},
                                  {"--agents", true},   {"--map-letters", true},  {"-o", true}};

// Checks one value and stores it; returns nothing on success and the message for the user
// otherwise. Rules about which options go together are left to parse_arguments, because they need
// the whole command line.
std::optional<std::string> set_option(Arguments& parsed, const std::string& option, const std::string& value) {
  // Zero is refused, as the range starts at 1. `largest` must fit in 32 bits or the cast would cut
  // the number; the callers pass at most 1000000000.
  auto count = [&](uint64_t largest, uint32_t& into) -> std::optional<std::string> {
    auto number = whole_number(option, value, 1, largest);
    if (auto* why = std::get_if<std::string>(&number)) return *why;
    into = static_cast<uint32_t>(std::get<uint64_t>(number));
    return std::nullopt;
  };
  uint32_t limit = 0;
  if (option == "--robots") return count(1000000, parsed.robots);
  if (option == "--agents") return count(1000000, parsed.agents);
  if (option == "--max-dist" || option == "--robot-radius") {
    // The number goes through `limit` because `count` fills a plain integer and the two fields are
    // optionals, which stay unset if the value is refused.
    if (auto why = count(1000000000, limit)) return why;
    (option == "--max-dist" ? parsed.max_dist : parsed.robot_radius) = limit;
  } else if (option == "--packages") {
    const auto share = fraction(value);
    if (!share) return cat("--packages needs a fraction from 0 to 1 (like 0.5), not ", quoted(value));
    parsed.package_share = *share;
  } else if (option == "--seed") {
    // Unlike the counts, a seed may be 0 and may use the full 64 bits.
    auto seed = whole_number(option, value, 0, UINT64_MAX);
    if (auto* why = std::get_if<std::string>(&seed)) return *why;
    parsed.seed = std::get<uint64_t>(seed);
  } else if (option == "--map-letters") {
    const auto letters = map_letters_named(value);
    if (!letters) return cat("--map-letters needs benchmark or competition, not ", quoted(value));
    parsed.letters = *letters;
  } else if (option == "--scen") {
    if (value.empty()) return std::string("--scen needs a file name");
    parsed.scenario_path = value;
  } else {
    if (value.empty()) return std::string("-o needs a file name, or - for standard output");
    parsed.output = value;
  }
  return std::nullopt;
}

// Stores the values first and then tests the combinations. Help comes before both, so that it
// works without a map or a robot count.
std::variant<Arguments, HelpWanted, std::string> parse_arguments(const std::vector<std::string>& args) {
  auto read = parse_command_line(args, OPTIONS);
  if (auto* why = std::get_if<std::string>(&read)) return *why;
  const CommandLine& line = std::get<CommandLine>(read);
  if (line.help) return HelpWanted{};
  Arguments parsed;
  if (line.operands.size() > 1) return std::string("expected one map file");
  if (!line.operands.empty()) parsed.map_path = line.operands[0];
  for (const auto& [option, value] : line.options)
    if (auto why = set_option(parsed, option, value)) return *why;
  // Asks whether an option was written, which the stored values cannot tell: --seed 0 leaves the
  // same seed as no --seed.
  auto given = [&](const char* option) { return option_given(line, option); };
  // Tests the path and not the number of operands, so an empty operand is refused too.
  if (parsed.map_path.empty()) return std::string("expected a map file");
  // The two differ exactly when one is given without the other. After this line, testing --scen
  // alone stands for both.
  if (given("--scen") != given("--agents")) return std::string("--scen FILE and --agents K go together");
  if (given("--scen")) {
    for (const char* placing : {"--robots", "--packages", "--seed", "--max-dist", "--robot-radius"})
      if (given(placing)) return cat(placing, " cannot be combined with --scen, which places the packages itself");
  } else if (!given("--robots")) {
    return std::string("--robots N (or --scen FILE --agents K) is required");
  }
  return parsed;
}

int fail(int status, const std::string& message) {
  std::fprintf(stderr, "pushplan-import: %s\n", message.c_str());
  return status;
}

// Opens the output, reads the map, obtains the tasks in one of two ways and writes the document.
// Opening comes first, so a destination that cannot be used ends the run before any work is done.
int import_map(const Arguments& args, const char*& doing) {
  auto output = open_output(args.output);
  if (auto* why = std::get_if<FileProblem>(&output)) return fail(UNREADABLE, why->reason);
  doing = "reading the map";
  auto text = read_text_file(args.map_path);
  if (auto* why = std::get_if<FileProblem>(&text)) return fail(UNREADABLE, why->reason);
  auto map = read_benchmark_map(std::get<std::string>(text), args.letters);
  if (auto* why = std::get_if<BenchmarkFileError>(&map))
    return fail(UNREADABLE, render_benchmark_error(args.map_path, *why));

  TaskList tasks;
  // An empty path reliably means that --scen was absent, because set_option refuses an empty name.
  if (!args.scenario_path.empty()) {
    doing = "reading the scenario";
    auto scenario = read_text_file(args.scenario_path);
    if (auto* why = std::get_if<FileProblem>(&scenario)) return fail(UNREADABLE, why->reason);
    auto made =
        scenario_robots(std::get<CellMap>(map), std::get<std::string>(scenario), args.scenario_path, args.agents);
    if (auto* why = std::get_if<std::string>(&made)) return fail(UNREADABLE, *why);
    ScenarioRobots& robots = std::get<ScenarioRobots>(made);
    // Skipped rows are a notice and not a failure. It goes to standard error because the document
    // itself may be going to standard output.
    if (!robots.skipped.empty()) std::fprintf(stderr, "pushplan-import: %s\n", robots.skipped.c_str());
    tasks = std::move(robots.tasks);
  } else {
    doing = "placing the robots";
    PlacementRequest request;
    request.robots = args.robots;
    request.packages = package_count(args.package_share, args.robots);
    request.seed = args.seed;
    request.max_pushes = args.max_dist;
    request.robot_radius = args.robot_radius;
    auto placed = place_tasks(std::get<CellMap>(map), request);
    // The one failure with status 1: the files were readable, but this request found no placement.
    // The others in this function give 2.
    if (auto* why = std::get_if<std::string>(&placed)) return fail(NOT_PLACEABLE, *why);
    tasks = std::move(std::get<TaskList>(placed));
  }
  doing = "writing the problem";
  // The complete text exists before any of it is written, so a failure while building it leaves
  // nothing half written.
  const std::string problem = benchmark_problem_document(std::get<CellMap>(map), tasks);
  if (auto why = write_whole_output(std::get<OutputFile>(output), problem)) return fail(UNREADABLE, why->reason);
  return WRITTEN;
}

}  // namespace

int main(int argc, char** argv) {
  return run_tool(argc, argv, "pushplan-import", HELP, WRITTEN, parse_arguments, import_map);
}
