// Watching a solve from beside it: while a solve runs, a second thread looks
// every few milliseconds at the caller's stop flag and at the process's
// resident memory, and raises the flag the solvers read as soon as either
// says stop, remembering which. Without a caller's flag or a memory limit no
// thread is started and the solvers get the caller's flag as it is.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

enum class WatchCause { None, Caller, Memory };

struct SolveWatch {
  std::atomic<bool> raised{false};
  std::atomic<WatchCause> cause{WatchCause::None};
  std::mutex mutex;
  std::condition_variable wake;
  bool finished = false;
  std::thread thread;

  SolveWatch() = default;
  SolveWatch(const SolveWatch&) = delete;
  SolveWatch& operator=(const SolveWatch&) = delete;
  // A watch left on any path, an exception's included, ends its thread.
  ~SolveWatch();
};

// The flag the solvers should read: the caller's own when no memory limit is
// set, else the watch's, raised by a thread started here.
const std::atomic<bool>* start_watch(SolveWatch& watch, const std::atomic<bool>* caller,
                                     std::optional<uint64_t> memory_limit_mib);

// Ends the watching thread, if one was started; safe to call twice.
void end_watch(SolveWatch& watch);

// What stopped the solve: the watch's cause, or Caller when the caller's own
// flag is up (also when no thread watched it).
WatchCause watch_cause(const SolveWatch& watch, const std::atomic<bool>* caller);

// The process's resident memory in MiB; none where the system does not say.
std::optional<uint64_t> resident_mib();
