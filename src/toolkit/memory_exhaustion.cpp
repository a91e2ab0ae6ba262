/*
 * Reports running out of memory without needing any more of it. A terminate handler, installed
 * once, looks at the exception in flight and exits with the memory status when it means
 * exhaustion; other cases go on to the handler that was there before. The message is built in a
 * fixed stack buffer and written straight to the descriptor.
 */
#include "toolkit/memory_exhaustion.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "toolkit/termination.h"

namespace {

// Only the pointer is kept, so the name given at installation must stay valid until the process
// ends.
const char* terminating_program = "pushplan";
std::terminate_handler earlier_handler = nullptr;

[[noreturn]] void on_terminate() {
  remove_unfinished_outputs();
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      // Rethrowing is how the handler learns the exception's type; without a current exception
      // this is skipped.
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
      // No destructor or exit handler runs: they could need memory, and the
      // outputs they would finish are unfinished by now anyway.
      ::_exit(exhausted_memory(terminating_program, nullptr));
    } catch (const std::system_error& error) {
      if (exhausts_memory(error)) ::_exit(exhausted_memory(terminating_program, nullptr));
    } catch (...) {
    }
  }
  // Reached for other exceptions, and for a system_error that is not about memory.
  if (earlier_handler) earlier_handler();
  std::abort();
}

// Copies what fits and drops the rest, adding no terminating null, since length alone marks the
// end.
void append(char* line, size_t& length, size_t capacity, const char* text) {
  const size_t room = capacity - length;
  const size_t size = std::min(std::strlen(text), room);
  std::memcpy(line + length, text, size);
  length += size;
}

}  // namespace

bool exhausts_memory(const std::system_error& error) noexcept {
  return error.code() == std::errc::resource_unavailable_try_again || error.code() == std::errc::not_enough_memory;
}

void report_exhausted_memory_at_termination(const char* program) {
  terminating_program = program;
  earlier_handler = std::set_terminate(on_terminate);
}

int exhausted_memory(const char* program, const char* doing) noexcept {
  char line[256];
  size_t length = 0;
  // One byte is held back so the line feed fits even when the text is cut at 255 characters.
  const size_t capacity = sizeof line - 1;
  append(line, length, capacity, program);
  append(line, length, capacity, ": out of memory");
  if (doing) {
    append(line, length, capacity, " while ");
    append(line, length, capacity, doing);
  }
  line[length++] = '\n';
  for (size_t done = 0; done < length;) {
    const ssize_t put = ::write(STDERR_FILENO, line + done, length - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  return EXIT_OUT_OF_MEMORY;
}
