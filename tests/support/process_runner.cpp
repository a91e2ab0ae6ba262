/*
 * Starts a program with fork and exec, its standard streams connected to pipes, and returns what
 * it wrote and how it ended. While the calling thread polls the output pipes, a second thread
 * writes the input, so neither side can block the other for good. The parent first closes its
 * copies of the child's pipe ends, since an open write end would keep the output from ever
 * reaching its end. Only when both outputs have ended is the feeder joined and the child reaped.
 */
#include "support/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::to_string(errno));
}

}  // namespace

// Binary mode keeps the bytes exact for comparisons. A file that cannot be opened gives an empty
// string, not an error.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

ProcessResult run_child(const std::string& program, const ProcessOptions& options) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  check(::pipe(in_pipe) == 0 && ::pipe(out_pipe) == 0 && ::pipe(err_pipe) == 0, "pipe");

  const pid_t child = ::fork();
  check(child >= 0, "fork");
  if (child == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    // Set after the fork, so the limit binds the child and not the test process.
    if (options.address_space_limit > 0) {
      rlimit limit{static_cast<rlim_t>(options.address_space_limit), static_cast<rlim_t>(options.address_space_limit)};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::dup2(in_pipe[0], 0);
    ::dup2(err_pipe[1], 2);
    if (options.stdout_mode == StdoutMode::File) {
      const int fd = ::open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 1);
      ::close(fd);
    } else {
      ::dup2(out_pipe[1], 1);
    }
    // A child that kept in_pipe[1] would hold its own standard input open and never see it end.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
    if (options.stdin_mode == StdinMode::Closed) ::close(0);
    if (options.stdout_mode == StdoutMode::Closed) ::close(1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }

  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (options.stdout_mode == StdoutMode::BrokenPipe) {
    // The reader goes away before the child prints anything.
    ::close(out_pipe[0]);
    out_pipe[0] = -1;
  }

  ProcessResult result;
  // Feeding happens on its own thread so that a child which prints early cannot deadlock us.
  std::thread feeder([&] {
    ::signal(SIGPIPE, SIG_IGN);
    if (options.stdin_mode == StdinMode::Feed) {
      size_t offset = 0;
      // With a feed_chunk of 4, ten bytes go out as 4, 4 and 2.
      const size_t chunk = options.feed_chunk == 0 ? options.input.size() : options.feed_chunk;
      while (offset < options.input.size()) {
        const size_t length = std::min(chunk, options.input.size() - offset);
        const ssize_t put = ::write(in_pipe[1], options.input.data() + offset, length);
        if (put < 0) {
          if (errno == EINTR) continue;
          // Usually the child has stopped reading, which is no failure of the run.
          break;
        }
        offset += static_cast<size_t>(put);
        if (options.feed_chunk != 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    ::close(in_pipe[1]);
  });

  std::vector<pollfd> streams;
  if (out_pipe[0] >= 0) streams.push_back({out_pipe[0], POLLIN, 0});
  streams.push_back({err_pipe[0], POLLIN, 0});
  while (!streams.empty()) {
    if (::poll(streams.data(), streams.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t i = 0; i < streams.size();) {
      // A closed pipe also sets revents; the read then returns 0 and the stream is dropped.
      if (streams[i].revents == 0) {
        ++i;
        continue;
      }
      char buffer[65536];
      const ssize_t got = ::read(streams[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (streams[i].fd == err_pipe[0] ? result.err : result.out).append(buffer, static_cast<size_t>(got));
        ++i;
      } else {
        ::close(streams[i].fd);
        // The next stream slides into place i, so i stays.
        streams.erase(streams.begin() + static_cast<long>(i));
      }
    }
  }
  feeder.join();

  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}
