// Runs every problem of a suite folder through the planner's library, one
// child process per problem, and prints a row per problem: robots, outcome,
// wall time, peak memory, high-level nodes examined, push and idle
// expansions, states reached by layered sweeps (which plan pushes on maps with
// pair distances without expanding states), cost (sum of path lengths) and
// makespan, and whether the
// output bytes equal the expected file when one exists. Totals at the end.
//
//   pushplan_bench SUITE_DIR [--expected DIR] [--timeout SECONDS] [--filter TEXT]
//
// Without --expected, SUITE_DIR's ".../suites/NAME" gives ".../expected/NAME".
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "documents/input.h"
#include "main/run.h"

namespace fs = std::filesystem;

namespace {

struct Report {  // what the child sends back through its pipe
  CoordinatorStats stats;
  int outcome = 0;  // 0 plan, 1 null, 2 fatal error
  int64_t cost = 0;
  int64_t makespan = 0;
  uint64_t output_size = 0;
};

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Cost and makespan from the output document: counts step pairs per entry.
void measure_plan(const std::string& document, Report& report) {
  // Every step pair opens with "[[[" or ",[[" followed by digits; entries start at a key.
  int64_t entry_steps = 0;
  int depth = 0;
  for (size_t i = 0; i < document.size(); ++i) {
    const char c = document[i];
    if (c == '[') {
      ++depth;
      if (depth == 2) ++entry_steps;  // a step pair opens inside an entry's array
    } else if (c == ']') {
      if (depth == 1) {
        report.cost += entry_steps;
        report.makespan = std::max(report.makespan, entry_steps - 1);
        entry_steps = 0;
      }
      --depth;
    }
  }
}

void write_all(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::write(fd, bytes, size);
    if (put <= 0) return;
    bytes += put;
    size -= static_cast<size_t>(put);
  }
}

[[noreturn]] void run_child(const std::string& problem, int report_fd, int output_fd) {
  Report report;
  auto read = read_problem(problem);
  std::string document;
  if (auto* planning = std::get_if<PlanningProblem>(&read)) {
    const std::string text = answer_document(plan_problem(*planning, &report.stats));
    document = text + "\n";
    report.outcome = document.starts_with("{\"results\":null") ? 1 : 0;
    if (report.outcome == 0) measure_plan(text, report);
  } else {
    report.outcome = 2;
    document = render_failure(std::get<RunFailure>(read));
  }
  report.output_size = document.size();
  write_all(report_fd, &report, sizeof report);
  write_all(output_fd, document.data(), document.size());
  ::_exit(0);
}

// Reads up to `most` bytes, fewer only when the writer closes first.
std::string read_up_to(int fd, size_t most) {
  std::string bytes(most, '\0');
  size_t got = 0;
  while (got < most) {
    const ssize_t part = ::read(fd, bytes.data() + got, most - got);
    if (part <= 0) break;
    got += static_cast<size_t>(part);
  }
  bytes.resize(got);
  return bytes;
}

std::string drain(int fd) {
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pushplan_bench SUITE_DIR [--expected DIR] [--timeout SECONDS] [--filter TEXT]\n");
    return 2;
  }
  fs::path suite = argv[1];
  fs::path expected;
  double timeout_seconds = 60;
  std::string filter;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--expected") expected = argv[i + 1];
    else if (option == "--timeout") timeout_seconds = std::stod(argv[i + 1]);
    else if (option == "--filter") filter = argv[i + 1];
  }
  if (expected.empty()) {
    fs::path canonical = fs::weakly_canonical(suite);
    expected = canonical.parent_path().parent_path() / "expected" / canonical.filename();
  }

  std::vector<fs::path> problems;
  for (const auto& entry : fs::directory_iterator(suite))
    if (entry.path().extension() == ".json" && entry.path().filename().string().find(filter) != std::string::npos)
      problems.push_back(entry.path());
  std::sort(problems.begin(), problems.end());

  std::printf("%-44s %6s %-7s %9s %8s %6s %11s %9s %10s %7s %8s %s\n", "instance", "robots", "outcome", "wall_ms",
              "peak_MB", "hl", "push_exp", "idle_exp", "swept", "cost", "makespan", "expected");
  double total_ms = 0, slowest_ms = 0, peak_mb_max = 0;
  std::string slowest;
  int plans = 0, nulls = 0, failures = 0, timeouts = 0, equal = 0, different = 0, unknown = 0;
  for (const auto& problem_path : problems) {
    const std::string problem = read_whole(problem_path);
    const auto parsed = parse_input(problem);
    const size_t robots = std::holds_alternative<Input>(parsed) ? std::get<Input>(parsed).tasks.size() : 0;
    int report_pipe[2], output_pipe[2];
    if (::pipe(report_pipe) != 0 || ::pipe(output_pipe) != 0) return 1;
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(report_pipe[0]);
      ::close(output_pipe[0]);
      ::alarm(static_cast<unsigned>(timeout_seconds + 0.999));
      run_child(problem, report_pipe[1], output_pipe[1]);
    }
    ::close(report_pipe[1]);
    ::close(output_pipe[1]);
    // The report comes first and is small; waiting for its pipe to close
    // instead would stall a child whose output fills the other pipe.
    const std::string report_bytes = read_up_to(report_pipe[0], sizeof(Report));
    const std::string output = drain(output_pipe[0]);
    ::close(report_pipe[0]);
    ::close(output_pipe[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const double wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    const double peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;

    Report report;
    std::string outcome;
    if (report_bytes.size() == sizeof report) {
      std::memcpy(&report, report_bytes.data(), sizeof report);
      outcome = report.outcome == 0 ? "plan" : report.outcome == 1 ? "null" : "error";
    } else {
      outcome = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? "timeout" : "crash";
    }
    const std::string name = problem_path.stem().string();
    std::string verdict = "-";
    const fs::path expected_file = expected / (name + ".out");
    if (report_bytes.size() == sizeof report && fs::exists(expected_file)) {
      const bool same = read_whole(expected_file) == output;
      verdict = same ? "equal" : "DIFFERENT";
      (same ? equal : different)++;
    } else {
      ++unknown;
    }
    if (outcome == "plan") ++plans;
    else if (outcome == "null") ++nulls;
    else if (outcome == "timeout") ++timeouts;
    else ++failures;
    total_ms += wall_ms;
    if (wall_ms > slowest_ms) {
      slowest_ms = wall_ms;
      slowest = name;
    }
    peak_mb_max = std::max(peak_mb_max, peak_mb);
    std::printf("%-44s %6lld %-7s %9.1f %8.1f %6llu %11llu %9llu %10llu %7lld %8lld %s\n", name.c_str(),
                static_cast<long long>(robots), outcome.c_str(), wall_ms, peak_mb,
                static_cast<unsigned long long>(report.stats.nodes_examined),
                static_cast<unsigned long long>(report.stats.planner.push_expansions),
                static_cast<unsigned long long>(report.stats.planner.idle_expansions),
                static_cast<unsigned long long>(report.stats.planner.swept_states), static_cast<long long>(report.cost),
                static_cast<long long>(report.makespan), verdict.c_str());
    std::fflush(stdout);
  }
  std::printf(
      "total: %zu instances, %d plan, %d null, %d timeout, %d error/crash; wall %.1f ms; slowest %s %.1f ms; "
      "peak memory max %.1f MB; expected bytes: %d equal, %d different, %d without expected file\n",
      problems.size(), plans, nulls, timeouts, failures, total_ms, slowest.c_str(), slowest_ms, peak_mb_max, equal,
      different, unknown);
  return different == 0 && failures == 0 ? 0 : 1;
}
