#include "toolkit/termination.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

constexpr int TERMINATING[] = {SIGTERM, SIGINT, SIGHUP};

struct Slot {
  volatile sig_atomic_t used = 0;
  pid_t owner = 0;  // a forked child inherits the slots, but the files are its parent's
  char path[PATH_MAX] = {};
};

// The one piece of state shared with the signal handler, which has no other
// way to find the files. It is only changed while the signals are held, so
// the handler never sees a slot half written.
Slot unfinished[4];

// A hold blocks the signals in its own thread only; another thread (the
// library watches memory from one) may still receive one, and then leaves it
// here for the hold's end instead of ending the process mid-write.
std::atomic<int> holds{0};
std::atomic<int> deferred{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads these");

sigset_t terminating_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : TERMINATING) sigaddset(&set, signal_number);
  return set;
}

void on_termination(int signal_number) {
  const int saved = errno;
  if (holds.load() > 0) {
    deferred.store(signal_number);
  } else {
    remove_unfinished_outputs();
    // With the default action back, the signal, blocked until the handler
    // returns, ends the process as if no handler had been installed, with
    // the same wait status.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigaction(signal_number, &action, nullptr);
    ::raise(signal_number);
  }
  errno = saved;
}

}  // namespace

void remove_unfinished_outputs_on_termination() {
  struct sigaction action {};
  action.sa_handler = on_termination;
  action.sa_mask = terminating_set();
  for (const int signal_number : TERMINATING) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    ::sigaction(signal_number, &action, nullptr);
  }
}

bool remember_unfinished_output(const char* path) {
  const size_t length = std::strlen(path);
  if (length >= PATH_MAX) return false;
  TerminationHold hold;
  for (Slot& slot : unfinished) {
    if (slot.used) continue;
    std::memcpy(slot.path, path, length + 1);
    slot.owner = ::getpid();
    slot.used = 1;
    return true;
  }
  return false;
}

void forget_unfinished_output(const char* path) {
  TerminationHold hold;
  for (Slot& slot : unfinished)
    if (slot.used && slot.owner == ::getpid() && std::strcmp(slot.path, path) == 0) slot.used = 0;
}

void remove_unfinished_outputs() noexcept {
  const pid_t self = ::getpid();
  for (Slot& slot : unfinished) {
    if (!slot.used || slot.owner != self) continue;
    ::unlink(slot.path);
    slot.used = 0;
  }
}

TerminationHold::TerminationHold() {
  const sigset_t set = terminating_set();
  ::pthread_sigmask(SIG_BLOCK, &set, &previous);
  holds.fetch_add(1);
}

TerminationHold::~TerminationHold() {
  // A signal left by another thread is raised again here; one sent to this
  // thread is delivered by the unblocking itself.
  if (holds.fetch_sub(1) == 1)
    if (const int signal_number = deferred.exchange(0)) ::raise(signal_number);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}
