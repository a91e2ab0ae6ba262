// pushplan-solve: the command line around solve_document, with the files,
// the progress line, the statistics row and the exit statuses.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "main/run.h"
#include "solve/solve_options.h"
#include "solve/solve_run.h"
#include "solve/stats_row.h"

namespace {

constexpr int EXIT_OUTPUT_FAILURE = 101;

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

// On Linux ru_maxrss is the highest resident size so far, in KiB, so this must be called after the
// work it is to cover.
uint64_t peak_memory_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<uint64_t>(usage.ru_maxrss);
}

// A path such as maps/a.json gives a.json, one without a slash is kept whole, and standard input
// becomes a dash.
std::string instance_name(const std::optional<std::string>& path) {
  if (!path) return "-";
  const size_t slash = path->rfind('/');
  return slash == std::string::npos ? *path : path->substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  prepare_process();
  // With an argc of 0 there is no program name to skip, and skipping it would start the range past
  // its end.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  auto parsed = parse_options(arguments);
  if (auto* error = std::get_if<OptionsError>(&parsed)) {
    say("pushplan-solve: " + error->message + "\n");
    return EXIT_BAD_ARGUMENTS;
  }
  const SolveOptions& options = std::get<SolveOptions>(parsed);
  if (options.help) return write_stream(stdout, usage_text()) ? EXIT_PLAN : EXIT_OUTPUT_FAILURE;

  std::optional<std::string> input;
  if (options.input_path) {
    std::FILE* file = std::fopen(options.input_path->c_str(), "rb");
    if (file) {
      input = read_stream(file);
      std::fclose(file);
    }
    // The input is still unset both when the file did not open and when reading it failed, so one
    // test covers both.
    if (!input) {
      say("pushplan-solve: cannot read " + *options.input_path + ": " + std::strerror(errno) + "\n");
      return EXIT_BAD_INPUT;
    }
  } else {
    input = read_stream(stdin);
    if (!input) {
      say(std::string("pushplan-solve: cannot read standard input: ") + std::strerror(errno) + "\n");
      return EXIT_BAD_INPUT;
    }
  }

  std::function<void(const std::string&)> progress;
  // Left empty, the function makes solve_document install no progress callback at all.
  if (!options.quiet && isatty(STDERR_FILENO)) progress = say;
  SolveResult result = solve_document(*input, options, options.stats_path.has_value(), progress);

  int status = result.exit_status;
  if (status != EXIT_BAD_INPUT) {
    const std::string document = result.document + "\n";
    bool written = false;
    if (options.output_path) {
      std::FILE* file = std::fopen(options.output_path->c_str(), "wb");
      written = file && write_stream(file, document);
      if (file && std::fclose(file) != 0) written = false;
    } else {
      written = write_stream(stdout, document);
    }
    if (!written) {
      say("pushplan-solve: cannot write " + options.output_path.value_or("standard output") + ": " +
          std::strerror(errno) + "\n");
      // This replaces the status of a plan and of no plan alike, since the reader has no whole
      // answer in either case.
      status = EXIT_OUTPUT_FAILURE;
    }
  }
  say(result.diagnostic);
  // A problem that solve_document refuses still gets its row; an input that could not be read has
  // returned above without one.
  if (options.stats_path) {
    const std::string row = stats_row(instance_name(options.input_path), result.figures, peak_memory_kib());
    if (auto failure = append_stats(*options.stats_path, row)) {
      say("pushplan-solve: cannot write statistics to " + *failure + "\n");
      // A status of 3 is kept, so a failed statistics file does not hide that the input was bad.
      if (status == EXIT_PLAN || status == EXIT_NO_PLAN) status = EXIT_OUTPUT_FAILURE;
    }
  }
  return status;
}
