/*
 * Turns the bytes of standard input into an answer or one diagnostic line. Data passes from
 * read_all through read_problem, plan_problem and answer_document to write_all, and a failure on
 * the way travels as the RunFailure side of a variant until run_process renders it. run_document
 * and run_owned_document take the same steps, but the latter drops the text before planning.
 * prepare_process belongs before run_process, which uses the standard descriptors without checking
 * that they are open.
 */
#include "main/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "documents/input.h"
#include "documents/output.h"
#include "documents/task_preparation.h"
#include "documents/utf8_check.h"
#include "main/results.h"

namespace {

std::string system_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

// Reads the descriptor to its end; a read error is reported with the system's text.
std::variant<std::string, RunFailure> read_all(int fd) {
  std::string bytes;
  size_t used = 0;
  bytes.resize(64 * 1024);
  for (;;) {
    // Growing before the read keeps the requested count above zero; a read of zero bytes returns 0
    // and would look like the end of the input. An input of 100 KiB grows the buffer once, to 128
    // KiB.
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return RunFailure{system_error_text(errno)};
    }
    used += static_cast<size_t>(got);
  }
  bytes.resize(used);
  return bytes;
}

// Writes every byte, retrying interrupted and partial writes.
std::optional<RunFailure> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return RunFailure{"failed printing to stdout: " + system_error_text(errno)};
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return std::nullopt;
}

}  // namespace

std::variant<ReadDocument, RunFailure> read_document(std::string_view input_bytes) {
  if (!is_valid_utf8(input_bytes)) return RunFailure{"stream did not contain valid UTF-8"};

  auto parsed = parse_input(input_bytes);
  if (auto* error = std::get_if<ParseError>(&parsed)) return RunFailure{render_parse_error(*error)};
  Input input = std::move(std::get<Input>(parsed));

  auto prepared = prepare_tasks(std::move(input.tasks));
  if (auto* problem = std::get_if<std::string>(&prepared)) return RunFailure{*problem};
  ReadDocument document{.grid = std::move(input.grid), .tasks = std::move(std::get<TaskList>(prepared))};
  // Without tasks a malformed grid is accepted, as it is never looked at. With tasks this check
  // must pass before build_cell_map, which indexes every row up to the first row's width.
  if (!document.tasks.empty())
    if (auto why = check_grid(document.grid)) return RunFailure{*why};
  return document;
}

std::variant<PlanningProblem, RunFailure> read_problem(std::string_view input_bytes) {
  auto read = read_document(input_bytes);
  if (auto* failure = std::get_if<RunFailure>(&read)) return std::move(*failure);
  ReadDocument& document = std::get<ReadDocument>(read);
  PlanningProblem problem{.tasks = std::move(document.tasks), .map = {}};
  if (!problem.tasks.empty()) problem.map = build_cell_map(document.grid);
  return problem;
}

std::optional<std::vector<Path>> plan_problem(const PlanningProblem& problem, CoordinatorStats* stats) {
  // An empty list is an answer with no robots, whereas nullopt would say that no solution was
  // found.
  if (problem.tasks.empty()) return std::vector<Path>{};
  return cbs_search(problem.tasks, problem.map, stats);
}

std::string answer_document(std::optional<std::vector<Path>>&& solution) {
  Output output;
  output.results = build_results(std::move(solution));
  return write_output(output);
}

namespace {

// The answer document to a problem as read, or the reader's failure.
std::variant<std::string, RunFailure> answer_read(std::variant<PlanningProblem, RunFailure>&& problem) {
  if (auto* failure = std::get_if<RunFailure>(&problem)) return std::move(*failure);
  return answer_document(plan_problem(std::get<PlanningProblem>(problem)));
}

}  // namespace

std::variant<std::string, RunFailure> run_document(std::string_view input_bytes) {
  return answer_read(read_problem(input_bytes));
}

std::string render_failure(const RunFailure& failure) { return "pushplan: " + failure.description + "\n"; }

namespace {

// run_document on a text the run owns and releases once it is read: on a big
// map the text weighs as much as one of the planner's map tables.
std::variant<std::string, RunFailure> run_owned_document(std::string&& input_bytes) {
  auto problem = read_problem(input_bytes);
  // Nothing in the problem points into the text: tasks, map and failure message own their values.
  // The swap frees the storage before planning starts.
  std::string().swap(input_bytes);
  return answer_read(std::move(problem));
}

}  // namespace

int run_process() {
  auto input = read_all(STDIN_FILENO);
  std::variant<std::string, RunFailure> outcome = std::holds_alternative<RunFailure>(input)
                                                      ? std::move(input)
                                                      : run_owned_document(std::move(std::get<std::string>(input)));
  if (auto* document = std::get_if<std::string>(&outcome)) {
    document->push_back('\n');
    auto failure = write_all(STDOUT_FILENO, *document);
    if (!failure) return 0;
    // This destroys the string that `document` points to, so the pointer must not be used
    // afterwards.
    outcome = std::move(*failure);
  }
  // A failed print ends up here too, and a failure to write the diagnostic itself leaves the exit
  // status unchanged.
  const std::string diagnostic = render_failure(std::get<RunFailure>(outcome));
  (void)write_all(STDERR_FILENO, diagnostic);
  return FATAL_EXIT_STATUS;
}

void prepare_process() {
  // Ascending order matters: with 0 and 2 closed, 0 is filled first, so the open for 2 cannot land
  // on it.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() returns the lowest free descriptor, which is this one.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened >= 0) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  // Writing to a closed pipe now returns an error that write_all reports, instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
}
