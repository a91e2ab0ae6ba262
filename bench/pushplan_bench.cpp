// Runs every problem of a suite folder through a solver of the planner's
// library, one child process per problem, and prints a row per problem:
// robots, outcome, wall time, peak memory, high-level nodes examined, push and
// idle expansions, states reached by layered sweeps (which plan pushes on maps
// with pair distances without expanding states), sum of costs, makespan, the
// lower bound where the solver knows one, and whether the output bytes equal
// the expected file when one exists. Totals at the end; `--csv` writes the
// statistics rows of common/stats_row.h to a file as well, which replaces the
// file once the last row is in (a run that stops early leaves the earlier
// file). Exit status: 0, or 1 when an output differs from its expected bytes
// or a child ends in an error or a crash, 2 for any argument, folder or csv
// file that cannot be used, 4 when the bench itself runs out of memory.
//
// Without --expected, SUITE_DIR's ".../suites/NAME" gives ".../expected/NAME".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "campaign/bench_options.h"
#include "campaign/child_runs.h"
#include "campaign/instance_report.h"
#include "checker/stats_row.h"
#include "model/text.h"
#include "toolkit/memory_exhaustion.h"
#include "toolkit/termination.h"
#include "toolkit/tool_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int REFUSED = EXIT_BAD_ARGUMENTS;

struct Totals {
  int plans = 0, nulls = 0, timeouts = 0, failures = 0;
  int equal = 0, different = 0, unknown = 0;
  double wall_seconds = 0, slowest_seconds = -1, peak_memory_mib = 0;
  std::string slowest;
};

void add_to_totals(const StatsRow& row, Totals& totals) {
  if (row.outcome == "plan") ++totals.plans;
  else if (row.outcome == "no plan") ++totals.nulls;
  else if (row.outcome == "timeout") ++totals.timeouts;
  else ++totals.failures;
  if (row.expected == "equal") ++totals.equal;
  else if (row.expected == "different") ++totals.different;
  else ++totals.unknown;
  totals.wall_seconds += row.wall_seconds;
  if (row.wall_seconds > totals.slowest_seconds) {
    totals.slowest_seconds = row.wall_seconds;
    totals.slowest = row.instance;
  }
  totals.peak_memory_mib = std::max(totals.peak_memory_mib, row.peak_memory_mib.value_or(0));
}

std::optional<std::string> read_if_present(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Nothing when `path` is a folder that can be used; otherwise why not.
std::optional<std::string> folder_problem(const std::string& path, const char* what) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error) return cat("cannot open the ", what, " ", path, ": ", error.message());
  if (!fs::is_directory(status)) return cat("the ", what, " ", path, " is not a folder");
  return std::nullopt;
}

std::string default_expected(const std::string& suite) {
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(suite, error);
  if (error) return "";
  const fs::path sibling = canonical.parent_path().parent_path() / "expected" / canonical.filename();
  return fs::is_directory(sibling, error) ? sibling.string() : "";
}

int refuse(const std::string& reason) {
  std::fprintf(stderr, "pushplan_bench: %s\n", reason.c_str());
  return REFUSED;
}

int bench(int argc, char** argv, const char*& doing) {
  auto parsed = parse_bench_arguments(std::vector<std::string>(argv + 1, argv + argc));
  if (std::holds_alternative<HelpWanted>(parsed)) return print_help(BENCH_HELP) ? 0 : REFUSED;
  if (auto* why = std::get_if<std::string>(&parsed)) return refuse_arguments("pushplan_bench", *why);
  BenchOptions options = std::get<BenchOptions>(parsed);
  if (auto why = folder_problem(options.suite, "suite folder")) return refuse(*why);
  if (!options.expected.empty()) {
    if (auto why = folder_problem(options.expected, "expected folder")) return refuse(*why);
  } else {
    options.expected = default_expected(options.suite);
  }

  std::vector<fs::path> problems;
  std::error_code error;
  for (fs::directory_iterator entry(options.suite, error), end; !error && entry != end; entry.increment(error))
    if (entry->path().extension() == ".json" &&
        entry->path().filename().string().find(options.filter) != std::string::npos)
      problems.push_back(entry->path());
  if (error) return refuse(cat("cannot read the suite folder ", options.suite, ": ", error.message()));
  std::sort(problems.begin(), problems.end());

  std::optional<OutputFile> csv;
  std::optional<FileProblem> csv_failure;
  if (!options.csv.empty()) {
    // "-" names a file here, as it always did: standard output holds the table.
    auto opened = open_output(options.csv == "-" ? "./-" : options.csv);
    if (auto* why = std::get_if<FileProblem>(&opened)) return refuse(why->reason);
    csv.emplace(std::move(std::get<OutputFile>(opened)));
    csv_failure = write_output(*csv, stats_header());
  }

  doing = "running the problems";
  std::fputs(table_header().c_str(), stdout);
  Totals totals;
  const auto started = std::chrono::steady_clock::now();
  const ChildRunSettings settings{options.solver, options.timeout_seconds, options.jobs};
  run_children(problems, settings, [&](size_t index, const std::string& problem_text, ChildOutcome&& outcome) {
    const std::string name = instance_name(problems[index].string());
    std::optional<std::string> expected;
    if (!options.expected.empty()) expected = read_if_present(fs::path(options.expected) / (name + ".out"));
    const InstanceRow row = describe_instance(name, problem_text, options.solver, std::move(outcome), expected);
    add_to_totals(row.stats, totals);
    std::fputs(table_row(row).c_str(), stdout);
    std::fflush(stdout);
    if (csv && !csv_failure) csv_failure = write_output(*csv, stats_row_text(row.stats));
  });
  const double elapsed_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::printf(
      "total: %zu instances (solver %s, %u at a time, %.3f s elapsed), %d plan, %d no plan, %d timeout, "
      "%d error/crash; wall %.3f s; slowest %s %.3f s; peak memory max %.1f MiB; expected bytes: %d equal, "
      "%d different, %d without expected file\n",
      problems.size(), solver_name(options.solver), options.jobs, elapsed_seconds, totals.plans, totals.nulls,
      totals.timeouts, totals.failures, totals.wall_seconds, totals.slowest.empty() ? "-" : totals.slowest.c_str(),
      std::max(totals.slowest_seconds, 0.0), totals.peak_memory_mib, totals.equal, totals.different, totals.unknown);
  if (csv && !csv_failure) {
    TerminationHold hold;
    csv_failure = finish_output(*csv);
  }
  if (csv_failure) return refuse(csv_failure->reason);
  return totals.different == 0 && totals.failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  report_exhausted_memory_at_termination("pushplan_bench");
  remove_unfinished_outputs_on_termination();
  const char* doing = "reading the suite";
  try {
    return bench(argc, argv, doing);
  } catch (const std::bad_alloc&) {
    return exhausted_memory("pushplan_bench", doing);
  }
}
