// What a termination signal (SIGTERM, SIGINT, SIGHUP) does to the outputs of
// a companion program: the temporary files of unfinished outputs are removed
// and the process then ends by the signal as it would have without a handler.
// Holding termination defers the signals, so that a document being written
// is written whole; a signal that arrived meanwhile ends the process once
// the hold is released. A signal the process was started with ignored (nohup)
// stays ignored.
#pragma once

#include <signal.h>

// Installs the handlers; once, at the top of main.
void remove_unfinished_outputs_on_termination();

// Registers a temporary file to remove if the process is terminated before
// forget_unfinished_output is called with the same path. False when every
// slot is taken (more unfinished outputs at once than any program here has).
bool remember_unfinished_output(const char* path);
void forget_unfinished_output(const char* path);

// Removes every registered temporary file of this process (not of a forked
// child's parent). Async-signal-safe, for the signal and the terminate handlers.
void remove_unfinished_outputs() noexcept;

// Defers SIGTERM, SIGINT and SIGHUP for as long as it lives.
struct TerminationHold {
  sigset_t previous;
  TerminationHold();
  ~TerminationHold();
  TerminationHold(const TerminationHold&) = delete;
  TerminationHold& operator=(const TerminationHold&) = delete;
};
