// pushplan-import MAP.map --robots N [--packages FRACTION] [--seed S] [-o FILE]:
// turns a map of the grid benchmark format into a problem document with N
// robots, round(FRACTION * N) of them with a package (all by default), placed
// from the seed (0 by default). Exit status: 0 written, 1 the robots cannot be
// placed, 2 an unreadable map, bad arguments or a failed write.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "common/tool_files.h"
#include "common/tool_main.h"
#include "import/map_file.h"
#include "import/placement.h"
#include "import/problem_text.h"

namespace {

constexpr int WRITTEN = 0;
constexpr int NOT_PLACEABLE = 1;
constexpr int UNREADABLE = 2;

const char* const USAGE = "usage: pushplan-import MAP.map --robots N [--packages FRACTION] [--seed S] [-o FILE]\n";

// A decimal fraction from 0 to 1 ("0", "1", "0.25", ".5", "1.0"), kept as
// numerator / 10^digits so that the package count is exact.
struct Fraction {
  uint64_t numerator = 1;
  uint64_t denominator = 1;
};

struct Arguments {
  std::string map_path;
  uint32_t robots = 0;
  Fraction package_share;
  uint64_t seed = 0;
  std::string output = "-";
};

std::optional<uint64_t> whole_number(const std::string& text, uint64_t largest) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - '0');
    if (value > (largest - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<Fraction> fraction(const std::string& text) {
  const size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string decimals = point == std::string::npos ? "" : text.substr(point + 1);
  if ((whole.empty() && decimals.empty()) || whole.size() > 1 || decimals.size() > 9) return std::nullopt;
  Fraction value{0, 1};
  for (char c : whole + decimals) {
    if (c < '0' || c > '9') return std::nullopt;
    value.numerator = value.numerator * 10 + static_cast<uint64_t>(c - '0');
  }
  for (size_t k = 0; k < decimals.size(); ++k) value.denominator *= 10;
  if (value.numerator > value.denominator) return std::nullopt;
  return value;
}

// round(fraction * robots), halves rounded up.
uint32_t package_count(const Fraction& share, uint32_t robots) {
  return static_cast<uint32_t>((2 * share.numerator * robots + share.denominator) / (2 * share.denominator));
}

std::variant<Arguments, std::string> parse_arguments(const std::vector<std::string>& args) {
  Arguments parsed;
  bool robots_seen = false, packages_seen = false, seed_seen = false, output_seen = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takes_value = arg == "--robots" || arg == "--packages" || arg == "--seed" || arg == "-o";
    if (!takes_value) {
      if (arg.size() > 1 && arg[0] == '-') return cat("unknown option ", arg);
      if (!parsed.map_path.empty()) return std::string("expected one map file");
      parsed.map_path = arg;
      continue;
    }
    if (i + 1 == args.size()) return cat(arg, " needs a value");
    const std::string& value = args[++i];
    bool& seen = arg == "--robots"     ? robots_seen
                 : arg == "--packages" ? packages_seen
                 : arg == "--seed"     ? seed_seen
                                       : output_seen;
    if (seen) return cat(arg, " is given twice");
    seen = true;
    if (arg == "--robots") {
      const auto robots = whole_number(value, 1000000);
      if (!robots || *robots == 0) return cat("--robots needs a whole number from 1 to 1000000, not \"", value, "\"");
      parsed.robots = static_cast<uint32_t>(*robots);
    } else if (arg == "--packages") {
      const auto share = fraction(value);
      if (!share) return cat("--packages needs a fraction from 0 to 1 (like 0.5), not \"", value, "\"");
      parsed.package_share = *share;
    } else if (arg == "--seed") {
      const auto seed = whole_number(value, UINT64_MAX);
      if (!seed) return cat("--seed needs a whole number from 0 to 18446744073709551615, not \"", value, "\"");
      parsed.seed = *seed;
    } else {
      parsed.output = value;
    }
  }
  if (parsed.map_path.empty()) return std::string("expected a map file");
  if (!robots_seen) return std::string("--robots N is required");
  return parsed;
}

int fail(int status, const std::string& message) {
  std::fprintf(stderr, "pushplan-import: %s\n", message.c_str());
  return status;
}

int import_map(const Arguments& args) {
  auto text = read_text_file(args.map_path);
  if (auto* why = std::get_if<FileProblem>(&text)) return fail(UNREADABLE, why->reason);
  auto map = read_map(std::get<std::string>(text));
  if (auto* why = std::get_if<MapError>(&map)) return fail(UNREADABLE, render_map_error(args.map_path, *why));

  PlacementRequest request;
  request.robots = args.robots;
  request.packages = package_count(args.package_share, args.robots);
  request.seed = args.seed;
  auto tasks = place_tasks(std::get<CellMap>(map), request);
  if (auto* why = std::get_if<std::string>(&tasks)) return fail(NOT_PLACEABLE, *why);
  const std::string problem = write_problem(std::get<CellMap>(map), std::get<TaskList>(tasks));
  if (auto why = write_text_file(args.output, problem)) return fail(UNREADABLE, why->reason);
  return WRITTEN;
}

}  // namespace

int main(int argc, char** argv) {
  return run_tool(argc, argv, "pushplan-import", USAGE, WRITTEN, UNREADABLE, parse_arguments, import_map);
}
