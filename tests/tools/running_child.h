// A built executable the test talks to while it runs: its standard input is
// a pipe the test holds open until close_input, and its standard output and
// error are pipes the test reads when it chooses, so that a signal can be
// sent at a known point of the run (while it waits for its input, or once its
// first bytes of output have arrived). Waiting is on events, never on time:
// a run that hangs is stopped after a minute and reported as hanging.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/process_runner.h"

struct RunningChild {
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  int error = -1;
};

inline RunningChild start_child(const std::string& program, const std::vector<std::string>& arguments,
                                long address_space_limit = 0) {
  int in[2], out[2], err[2];
  // Close-on-exec, so that a child started later does not hold another's
  // input open: closing it must bring that child its end of input.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // The test's own signal settings are not the child's: gtest leaves none,
    // but a runner may start the test with some signals ignored or blocked.
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) ::signal(signal_number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (address_space_limit > 0) {
      const rlimit limit{static_cast<rlim_t>(address_space_limit), static_cast<rlim_t>(address_space_limit)};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  return RunningChild{pid, in[1], out[0], err[0]};
}

inline void write_input(RunningChild& child, const std::string& bytes) {
  ::signal(SIGPIPE, SIG_IGN);
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t put = ::write(child.input, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<size_t>(put);
  }
}

inline void close_input(RunningChild& child) {
  if (child.input >= 0) ::close(child.input);
  child.input = -1;
}

// True once the child's standard output has bytes to read (or has closed).
inline bool wait_for_output(const RunningChild& child) {
  pollfd watched{child.output, POLLIN, 0};
  return ::poll(&watched, 1, 60000) == 1;
}

// True once `ready` holds; false after a minute of polling.
template <class Condition>
bool wait_until(Condition ready) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// True once the child has ended, without collecting its status (finish_child does).
inline bool has_ended(const RunningChild& child) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

// The entries of a folder by name, for "did a temporary file appear / stay behind".
inline std::vector<std::string> folder_entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Closes the input, reads both streams to their ends and waits for the child.
// A child that has not ended within a minute is killed and reported with
// signal SIGKILL and "hanging" on its standard error.
inline ProcessResult finish_child(RunningChild& child) {
  close_input(child);
  ProcessResult result;
  std::vector<pollfd> streams{{child.output, POLLIN, 0}, {child.error, POLLIN, 0}};
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  bool hanging = false;
  while (!streams.empty()) {
    const int ready = ::poll(streams.data(), streams.size(), 1000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0 && std::chrono::steady_clock::now() > give_up) {
      ::kill(child.pid, SIGKILL);
      hanging = true;
    }
    for (size_t i = 0; i < streams.size();) {
      if (streams[i].revents == 0) {
        ++i;
        continue;
      }
      char buffer[1 << 16];
      const ssize_t got = ::read(streams[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (streams[i].fd == child.error ? result.err : result.out).append(buffer, static_cast<size_t>(got));
        ++i;
      } else {
        ::close(streams[i].fd);
        streams.erase(streams.begin() + static_cast<long>(i));
      }
    }
  }
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (hanging) result.err += "hanging";
  return result;
}
