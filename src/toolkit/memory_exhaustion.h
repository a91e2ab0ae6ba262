// Exhausted memory in a companion program is a reported failure, never an
// abort: one line on standard error, "NAME: out of memory while DOING", the
// temporary files of unfinished outputs removed, and EXIT_OUT_OF_MEMORY. The
// line is written without allocating.
#pragma once

#include <system_error>

inline constexpr int EXIT_OUT_OF_MEMORY = 4;

// A thread that cannot be started (the library watches memory from one)
// fails for want of memory as much as an allocation does.
bool exhausts_memory(const std::system_error& error) noexcept;

// The backstop for an allocation that fails where no handler sees it (in a
// noexcept function), or a thread that could not be started: std::terminate
// then reports it as above and exits. Any other uncaught exception still aborts, after removing unfinished outputs.
// Once, at the top of main.
void report_exhausted_memory_at_termination(const char* program);

// Writes the line ("NAME: out of memory" alone when `doing` is null) and
// returns EXIT_OUT_OF_MEMORY.
int exhausted_memory(const char* program, const char* doing) noexcept;
