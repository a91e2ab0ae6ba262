// When a call gives up: the searches whose length the map does not bound look
// at the clock every few thousand expansions and end with no path once the
// caller's deadline has passed or the caller's stop flag is set, marking the
// call as stopped.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

struct CallStop {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  const std::atomic<bool>* flag = nullptr;
  bool stopped = false;
};

// Whether the search should end now, after `expansions` of its expansions.
// Reading the clock costs some twenty expansions, so it is read once every
// 4096 of them.
inline bool stop_now(CallStop& stop, uint64_t expansions) {
  if ((!stop.deadline && !stop.flag) || (expansions & 4095) != 0) return false;
  const bool flagged = stop.flag && stop.flag->load(std::memory_order_relaxed);
  if (!flagged && (!stop.deadline || std::chrono::steady_clock::now() < *stop.deadline)) return false;
  stop.stopped = true;
  return true;
}
