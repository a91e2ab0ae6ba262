/*
 * Forks a child for each readable problem; the child writes one encoded answer into a pipe and
 * exits, while a poll loop in the parent gathers the bytes. run_children starts children up to the
 * job limit, and passes each one that ended or must be stopped to collect, which reaps it and
 * decodes what it sent. Children finish in any order, so an outcome waits in the slot of its
 * problem's index until all earlier ones have been handed over.
 */
#include "campaign/child_runs.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>

#include "checker/stats_row.h"
#include "model/text.h"
#include "toolkit/memory_exhaustion.h"

namespace {

using Clock = std::chrono::steady_clock;

// The fixed part of a child's answer on its pipe; the reason and the printed
// bytes follow it.
struct AnswerHeader {
  // The struct crosses the pipe as raw memory. That works because the writer is a fork of the
  // reader and shares its layout, and only while the fields hold plain values, with no strings or
  // pointers.
  SolverCounters counters;
  uint64_t lower_bound = 0;
  uint64_t reason_size = 0;
  uint64_t printed_size = 0;
  uint8_t failed = 0;
  uint8_t has_bound = 0;
};

std::string encode_answer(const SolverAnswer& answer) {
  AnswerHeader header;
  header.counters = answer.counters;
  header.lower_bound = answer.lower_bound.value_or(0);
  header.has_bound = answer.lower_bound ? 1 : 0;
  header.failed = answer.failed ? 1 : 0;
  header.reason_size = answer.null_reason.size();
  header.printed_size = answer.printed.size();
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  return bytes + answer.null_reason + answer.printed;
}

std::optional<SolverAnswer> decode_answer(const std::string& bytes) {
  AnswerHeader header;
  if (bytes.size() < sizeof header) return std::nullopt;
  std::memcpy(&header, bytes.data(), sizeof header);
  // The length must match exactly, so an answer cut short is refused: sizes of 3 and 10 need 13
  // bytes after the header. The check above keeps the subtraction from wrapping.
  if (bytes.size() - sizeof header != header.reason_size + header.printed_size) return std::nullopt;
  SolverAnswer answer;
  answer.counters = header.counters;
  if (header.has_bound != 0) answer.lower_bound = header.lower_bound;
  answer.failed = header.failed != 0;
  answer.null_reason = bytes.substr(sizeof header, header.reason_size);
  answer.printed = bytes.substr(sizeof header + header.reason_size);
  return answer;
}

// A pipe can take fewer bytes than offered, so the loop goes on from `done`. On an error it gives
// up without a report; the parent notices because decode_answer refuses the short answer.
void write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<size_t>(put);
  }
}

std::optional<std::string> read_problem(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

struct Running {
  // The problem's place in the caller's list, which also picks its slot in `outcomes` and `texts`;
  // the place in the list of running children changes as others end.
  size_t index = 0;
  pid_t pid = 0;
  int fd = -1;
  std::string problem;
  std::string bytes;
  Clock::time_point started;
  Clock::time_point deadline;
};

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Asked only after the answer was rejected, so a child that exited with status 0 gets the last
// text: it ended normally but its bytes were not whole.
std::string end_reason(int status) {
  if (WIFSIGNALED(status))
    return cat("killed by signal ", std::to_string(WTERMSIG(status)), " (", strsignal(WTERMSIG(status)), ")");
  if (WIFEXITED(status) && WEXITSTATUS(status) == EXIT_OUT_OF_MEMORY) return "ran out of memory";
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return cat("exited with status ", std::to_string(WEXITSTATUS(status)), " without a whole answer");
  return "ended without a whole answer";
}

enum class Stop { Ended, TimeLimit, ReadFailed };

// Waits for the child's end (stopping it first unless it ended by itself) and
// turns what it sent into its outcome.
ChildOutcome collect(Running& child, Stop stop, double timeout_seconds) {
  ChildOutcome outcome;
  // Taken before the kill and the wait, so the time to reap the child is not counted.
  outcome.wall_seconds = seconds_since(child.started);
  // The child has not been waited for yet, so its pid cannot have passed to another process, even
  // if it has just exited.
  if (stop != Stop::Ended) ::kill(child.pid, SIGKILL);
  int status = 0;
  rusage usage{};
  // wait4 gives the resource usage of this one child, so peak memory is not mixed with that of its
  // siblings.
  while (::wait4(child.pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  ::close(child.fd);
  outcome.peak_memory_mib = mib_of_kib(static_cast<uint64_t>(usage.ru_maxrss));
  // The kind of stop decides before the bytes are looked at: a child at its deadline is a timeout
  // even if all its bytes had arrived but the end of file had not.
  if (stop == Stop::TimeLimit) {
    outcome.end = ChildEnd::TimedOut;
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", timeout_seconds);
    outcome.reason = cat("stopped at the time limit of ", limit, " s");
    return outcome;
  }
  if (stop == Stop::ReadFailed) {
    outcome.end = ChildEnd::Crashed;
    outcome.reason = "its answer could not be read";
    return outcome;
  }
  auto answer = decode_answer(child.bytes);
  // Whole bytes are not enough: a child that fails after writing its answer still counts as
  // crashed.
  if (answer && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    outcome.answer = std::move(*answer);
    return outcome;
  }
  outcome.end = ChildEnd::Crashed;
  outcome.reason = end_reason(status);
  return outcome;
}

std::optional<Running> start(size_t index, const std::filesystem::path& path, const ChildRunSettings& settings,
                             ChildOutcome& refused) {
  // Read before the fork, so an unreadable file costs no child and the child finds the text in its
  // copy of the memory. The time for reading stays out of the wall time, as the clock starts
  // later.
  auto problem = read_problem(path);
  if (!problem) {
    refused.end = ChildEnd::Unreadable;
    refused.reason = cat("cannot read ", path.string());
    return std::nullopt;
  }
  // The parent closes its write end right after the fork, before the next child starts. A copy
  // left open in the parent or a later child would keep the end of file from arriving.
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) {
    refused.end = ChildEnd::Crashed;
    refused.reason = cat("cannot make a pipe: ", std::strerror(errno));
    return std::nullopt;
  }
  Running child;
  child.index = index;
  child.started = Clock::now();
  const auto limit = std::chrono::duration<double>(settings.timeout_seconds);
  child.deadline = child.started + std::chrono::duration_cast<Clock::duration>(limit);
  child.pid = ::fork();
  if (child.pid == 0) {
    ::close(pipe_ends[0]);
    // The child must never unwind into the parent's code, which would go on
    // with the campaign and flush the parent's buffered output a second time.
    try {
      write_all(pipe_ends[1], encode_answer(solve_problem(settings.solver, *problem)));
    } catch (const std::bad_alloc&) {
      ::_exit(EXIT_OUT_OF_MEMORY);
    }
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  if (child.pid < 0) {
    ::close(pipe_ends[0]);
    refused.end = ChildEnd::Crashed;
    refused.reason = cat("cannot start a child: ", std::strerror(errno));
    return std::nullopt;
  }
  child.fd = pipe_ends[0];
  child.problem = std::move(*problem);
  return child;
}

// Milliseconds until the earliest deadline, rounded up so that poll never
// returns just before it.
int poll_timeout(const std::vector<Running>& running) {
  // Needs at least one running child.
  Clock::time_point earliest = running.front().deadline;
  for (const Running& child : running) earliest = std::min(earliest, child.deadline);
  const double left = std::chrono::duration<double, std::milli>(earliest - Clock::now()).count();
  if (left <= 0) return 0;
  // With 0.3 ms left this gives 1; cutting it to 0 would make the caller's loop spin until the
  // deadline. The cap keeps the value within int.
  return static_cast<int>(std::min(std::ceil(left), 1e9));
}

}  // namespace

void run_children(const std::vector<std::filesystem::path>& problems, const ChildRunSettings& settings,
                  const ChildDone& done) {
  std::vector<std::optional<ChildOutcome>> outcomes(problems.size());
  std::vector<std::string> texts(problems.size());
  std::vector<Running> running;
  size_t next = 0, handed = 0;
  char buffer[1 << 16];
  while (handed < problems.size()) {
    // `jobs` must be at least 1, or no child would start and the outer loop would not end. A
    // refused problem takes no place among the running, so the next one is tried at once.
    while (running.size() < settings.jobs && next < problems.size()) {
      ChildOutcome refused;
      auto child = start(next, problems[next], settings, refused);
      if (child) running.push_back(std::move(*child));
      else outcomes[next] = std::move(refused);
      ++next;
    }
    if (!running.empty()) {
      std::vector<pollfd> watched;
      for (const Running& child : running) watched.push_back({child.fd, POLLIN, 0});
      // A failed poll (an interrupting signal) reads nothing this round; the deadlines still hold.
      const int ready = ::poll(watched.data(), watched.size(), poll_timeout(running));
      // Goes backwards because erase shifts the later children down: those are already handled,
      // and running[k] still matches watched[k] for the ones to come.
      for (size_t k = running.size(); k-- > 0;) {
        Running& child = running[k];
        std::optional<Stop> stop;
        // Any event leads to a read, not just POLLIN: a closed pipe with no data left may report
        // only a hang-up, and the read then returns 0.
        if (ready > 0 && watched[k].revents != 0) {
          const ssize_t got = ::read(child.fd, buffer, sizeof buffer);
          if (got > 0) child.bytes.append(buffer, static_cast<size_t>(got));
          else if (got == 0) stop = Stop::Ended;
          else if (errno != EINTR) stop = Stop::ReadFailed;
        }
        // Checked after the read, so an end of file seen in this round wins over a deadline that
        // has just passed, while a child that keeps sending is still stopped.
        if (!stop && Clock::now() >= child.deadline) stop = Stop::TimeLimit;
        if (!stop) continue;
        outcomes[child.index] = collect(child, *stop, settings.timeout_seconds);
        texts[child.index] = std::move(child.problem);
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
      }
    }
    // If problem 2 ends first, it waits here; when 0 ends only 0 is handed over, and when 1 ends
    // both 1 and 2 are.
    while (handed < problems.size() && outcomes[handed]) {
      done(handed, texts[handed], std::move(*outcomes[handed]));
      outcomes[handed].reset();
      texts[handed].clear();
      // clear alone may keep the string's memory, which would add up over a long suite.
      texts[handed].shrink_to_fit();
      ++handed;
    }
  }
}
