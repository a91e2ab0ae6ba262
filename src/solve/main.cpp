// pushplan-solve: the command line around solve_document, with the files (a
// problem document, or a benchmark map and scenario made into one), the
// progress line, the statistics row and the exit statuses. The answer and
// the statistics file are opened before the problem is read, so that a path
// that cannot be used fails before any work; the answer and the row are
// written with termination held, whole or not at all.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "checker/stats_row.h"
#include "main/run.h"
#include "solve/benchmark_input.h"
#include "solve/solve_options.h"
#include "solve/solve_run.h"
#include "solve/stats_file.h"
#include "toolkit/command_line.h"
#include "toolkit/memory_exhaustion.h"
#include "toolkit/termination.h"
#include "toolkit/tool_files.h"

namespace {

constexpr int EXIT_OUTPUT_FAILURE = 101;
// Memory runs out in the solver or around it: either way the run ends with the same status.
static_assert(EXIT_OUT_OF_MEMORY == EXIT_MEMORY_LIMIT);
constexpr const char* PROGRAM = "pushplan-solve";

using Clock = std::chrono::steady_clock;

// A count below the buffer size means end of file or an error, and ferror tells the two apart
// after the loop. An input of exactly 65536 bytes takes a second read that returns 0; an empty
// input gives an empty string, not nullopt.
std::optional<std::string> read_stream(std::FILE* file) {
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, file);
    bytes.append(buffer, got);
    if (got < sizeof buffer) break;
  }
  if (std::ferror(file)) return std::nullopt;
  return bytes;
}

// The flush pushes buffered bytes out here, so a write that fails late still turns the result
// false.
bool write_stream(std::FILE* file, const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
}

void say(const std::string& line) { (void)write_stream(stderr, line); }

// The row's instance and peak memory belong to the process, not to the solve.
std::string finished_row(const SolveCommand& options, StatsRow row) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  row.instance = run_instance_name(options, row.robots.value_or(0));
  row.peak_memory_mib = mib_of_kib(static_cast<uint64_t>(usage.ru_maxrss));
  return stats_row_text(row);
}

// The problem document, or none after the line that says why it cannot be
// had; a map and scenario whose content is refused give a bad input result.
std::optional<std::string> read_input(const SolveCommand& options, std::optional<SolveResult>& refused) {
  if (options.map_path) {
    auto made = benchmark_input(options);
    if (auto* refusal = std::get_if<BenchmarkInputRefusal>(&made)) {
      if (refusal->unreadable) {
        say("pushplan-solve: " + refusal->reason + "\n");
        return std::nullopt;
      }
      refused.emplace();
      refused->exit_status = EXIT_BAD_INPUT;
      refused->diagnostic = "pushplan-solve: " + refusal->reason + "\n";
      refused->row.solver = solver_name(options.solver);
      refused->row.outcome = "bad input";
      refused->row.reason = refusal->reason;
      return std::nullopt;
    }
    BenchmarkInput& input = std::get<BenchmarkInput>(made);
    if (!input.skipped.empty()) say("pushplan-solve: " + input.skipped + "\n");
    return std::move(input.document);
  }
  if (!options.input_path) {
    auto input = read_stream(stdin);
    if (!input) say(std::string("pushplan-solve: cannot read standard input: ") + std::strerror(errno) + "\n");
    return input;
  }
  std::optional<std::string> input;
  std::FILE* file = std::fopen(options.input_path->c_str(), "rb");
  if (file) {
    input = read_stream(file);
    std::fclose(file);
  }
  if (!input) say("pushplan-solve: cannot read " + *options.input_path + ": " + std::strerror(errno) + "\n");
  return input;
}

// The run once its files are open. `doing` names the step under way, for
// the line that reports exhausted memory.
int solve_and_write(const SolveCommand& options, OutputFile& answer, const StatsFile* stats, const char*& doing) {
  doing = "reading the problem";
  const Clock::time_point start = Clock::now();
  std::optional<SolveResult> refused;
  const std::optional<std::string> input = read_input(options, refused);
  if (!input && !refused) return EXIT_BAD_INPUT;

  SolveResult result;
  if (refused) {
    result = std::move(*refused);
    result.row.wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  } else {
    // The document is parsed as part of the solve.
    doing = "reading or solving the problem";
    std::function<void(const std::string&)> progress;
    if (!options.quiet && isatty(STDERR_FILENO)) progress = say;
    result = solve_document(*input, options, stats != nullptr ? BoundsWanted::LoneAndPairs : BoundsWanted::None, progress);
  }

  // A termination signal from here on waits until the answer and its row are written.
  TerminationHold hold;
  int status = result.exit_status;
  if (status != EXIT_BAD_INPUT) {
    doing = "writing the answer";
    if (auto why = write_whole_output(answer, result.document + "\n")) {
      say("pushplan-solve: " + why->reason + "\n");
      status = EXIT_OUTPUT_FAILURE;
    }
  }
  say(result.diagnostic);
  if (options.progress_path && status != EXIT_BAD_INPUT) {
    doing = "writing the progress file";
    auto progress_file = open_output(*options.progress_path);
    const auto* why = std::get_if<FileProblem>(&progress_file);
    std::optional<FileProblem> failed = why ? std::optional<FileProblem>(*why) : std::nullopt;
    if (!failed) failed = write_whole_output(std::get<OutputFile>(progress_file), result.progress_csv);
    if (failed) {
      say("pushplan-solve: " + failed->reason + "\n");
      if (status == EXIT_PLAN || status == EXIT_NO_PLAN) status = EXIT_OUTPUT_FAILURE;
    }
  }
  if (stats) {
    doing = "writing the statistics";
    if (auto failure = append_stats(*stats, finished_row(options, std::move(result.row)))) {
      say("pushplan-solve: cannot write statistics to " + *failure + "\n");
      if (status == EXIT_PLAN || status == EXIT_NO_PLAN) status = EXIT_OUTPUT_FAILURE;
    }
  }
  return status;
}

// The row of a run that ran out of memory, appended when the memory the run
// held, given back by now, leaves enough for it.
void append_exhausted_row(const SolveCommand& options, const StatsFile& stats, const char* doing, double seconds) {
  try {
    StatsRow row;
    row.solver = solver_name(options.solver);
    row.outcome = "out of memory";
    row.reason = doing;
    row.wall_seconds = seconds;
    TerminationHold hold;
    (void)append_stats(stats, finished_row(options, std::move(row)));
  } catch (const std::bad_alloc&) {
  }
}

int run(const SolveCommand& options, const char*& doing) {
  // "-" is a file name to pushplan-solve, as it always was: standard output is chosen by giving no -o.
  const std::string answer_path =
      options.output_path ? (*options.output_path == "-" ? "./-" : *options.output_path) : "-";
  auto opened = open_output(answer_path);
  if (auto* why = std::get_if<FileProblem>(&opened)) {
    say("pushplan-solve: " + why->reason + "\n");
    return EXIT_OUTPUT_FAILURE;
  }
  OutputFile& answer = std::get<OutputFile>(opened);
  std::optional<StatsFile> stats;
  if (options.stats_path) {
    auto stats_opened = open_stats(*options.stats_path);
    if (auto* failure = std::get_if<std::string>(&stats_opened)) {
      say("pushplan-solve: cannot write statistics to " + *failure + "\n");
      return EXIT_OUTPUT_FAILURE;
    }
    stats.emplace(std::move(std::get<StatsFile>(stats_opened)));
  }
  const Clock::time_point start = Clock::now();
  auto ran_out = [&] {
    const int status = exhausted_memory(PROGRAM, doing);
    if (stats)
      append_exhausted_row(options, *stats, doing, std::chrono::duration<double>(Clock::now() - start).count());
    return status;
  };
  try {
    return solve_and_write(options, answer, stats ? &*stats : nullptr, doing);
  } catch (const std::bad_alloc&) {
    return ran_out();
  } catch (const std::system_error& error) {
    if (!exhausts_memory(error)) throw;
    return ran_out();
  }
}

}  // namespace

int main(int argc, char** argv) {
  prepare_process();
  report_exhausted_memory_at_termination(PROGRAM);
  remove_unfinished_outputs_on_termination();
  const char* doing = "reading the arguments";
  try {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto parsed = parse_options(arguments);
    if (auto* error = std::get_if<OptionsError>(&parsed)) return refuse_arguments(PROGRAM, error->message);
    const SolveCommand& options = std::get<SolveCommand>(parsed);
    if (options.help) return print_help(usage_text()) ? EXIT_PLAN : EXIT_OUTPUT_FAILURE;
    return run(options, doing);
  } catch (const std::bad_alloc&) {
    return exhausted_memory(PROGRAM, doing);
  }
}
