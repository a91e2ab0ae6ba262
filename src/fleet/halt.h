// When a fleet run must end before its work is done: at its deadline, or
// once the caller's stop flag is set. Every long loop of the run asks
// every few thousand steps, so that the run ends soon after either.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

// Loops look at the halt once every this many steps: even steps of the
// slowest loop (pairs of states of a pair search) then leave a few
// milliseconds between looks, and the clock's cost is lost in the loops' own.
inline constexpr uint64_t HALT_EVERY = 1024;

struct Halt {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  const std::atomic<bool>* stop = nullptr;

  bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }
  bool due() const { return stopped() || (deadline && std::chrono::steady_clock::now() >= *deadline); }
  // Whether the halt is due, looked at only on every HALT_EVERY-th step.
  bool due_at(uint64_t step) const { return step % HALT_EVERY == 0 && due(); }
};
