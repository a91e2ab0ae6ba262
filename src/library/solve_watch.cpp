#include "library/solve_watch.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <system_error>

namespace {

// Often enough that a search never runs long past its limit, seldom enough
// that reading the process's status costs nothing a search would notice.
constexpr auto WATCH_INTERVAL = std::chrono::milliseconds(5);

bool past_limit(std::optional<uint64_t> limit_mib) {
  if (!limit_mib) return false;
  const auto resident = resident_mib();
  return resident && *resident > *limit_mib;
}

void watch_loop(SolveWatch& watch, const std::atomic<bool>* caller, std::optional<uint64_t> limit_mib) {
  std::unique_lock lock(watch.mutex);
  while (!watch.finished) {
    WatchCause cause = WatchCause::None;
    if (caller && caller->load(std::memory_order_relaxed)) {
      cause = WatchCause::Caller;
    } else if (past_limit(limit_mib)) {
      cause = WatchCause::Memory;
    }
    if (cause != WatchCause::None) {
      watch.cause = cause;
      watch.raised = true;
      return;
    }
    watch.wake.wait_for(lock, WATCH_INTERVAL);
  }
}

}  // namespace

std::optional<uint64_t> resident_mib() {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (!file) return std::nullopt;
  unsigned long long size = 0, resident = 0;
  const int read = std::fscanf(file, "%llu %llu", &size, &resident);
  std::fclose(file);
  const long page = sysconf(_SC_PAGESIZE);
  if (read != 2 || page <= 0) return std::nullopt;
  return resident * static_cast<uint64_t>(page) / (uint64_t{1} << 20);
}

const std::atomic<bool>* start_watch(SolveWatch& watch, const std::atomic<bool>* caller,
                                     std::optional<uint64_t> memory_limit_mib) {
  if (!memory_limit_mib) return caller;
  // A process already past its limit does not start searching.
  if (past_limit(memory_limit_mib)) {
    watch.cause = WatchCause::Memory;
    watch.raised = true;
    return &watch.raised;
  }
  // Where no thread can be started (the process is near its own limits), the
  // solve goes on unwatched, and a failed allocation still ends it.
  try {
    watch.thread = std::thread(watch_loop, std::ref(watch), caller, memory_limit_mib);
  } catch (const std::system_error&) {
    return caller;
  }
  return &watch.raised;
}

SolveWatch::~SolveWatch() { end_watch(*this); }

void end_watch(SolveWatch& watch) {
  {
    std::lock_guard lock(watch.mutex);
    watch.finished = true;
  }
  watch.wake.notify_all();
  if (watch.thread.joinable()) watch.thread.join();
}

WatchCause watch_cause(const SolveWatch& watch, const std::atomic<bool>* caller) {
  if (watch.cause != WatchCause::None) return watch.cause;
  if (caller && caller->load(std::memory_order_relaxed)) return WatchCause::Caller;
  return WatchCause::None;
}
