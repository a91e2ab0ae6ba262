// Exhausted memory is not a failure of the run: the process names the size it
// could not get and aborts. Every operator new of the program comes here.
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <new>

namespace {

// Builds the message in a stack buffer and hands it straight to write, because anything that
// allocated here would come back through the operator new that has just failed. The 64 bytes
// suffice: 21 for the opening text, at most 20 digits for a 64-bit size and 14 for the tail make
// 55.
[[noreturn]] void report_allocation_failure(std::size_t size) {
  char message[64] = "memory allocation of ";
  std::size_t length = sizeof("memory allocation of ") - 1;
  auto [end, error] = std::to_chars(message + length, message + sizeof message, size);
  (void)error;
  length = static_cast<std::size_t>(end - message);
  static const char TAIL[] = " bytes failed\n";
  // The loop also visits the array's terminating zero, which must not reach the output.
  for (char c : TAIL)
    if (c != '\0') message[length++] = c;
  ssize_t ignored = ::write(STDERR_FILENO, message, length);
  (void)ignored;
  std::abort();
}

void* allocate(std::size_t size) {
  // malloc may return null for a size of zero, which would pass for exhausted memory, so such a
  // request takes one byte.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  report_allocation_failure(size);
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a multiple of the alignment: 20 bytes at alignment 16 become 35 / 16 * 16
  // = 32.
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* block = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return block;
  report_allocation_failure(size);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms abort as well, so their callers never see null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
// Blocks of malloc and aligned_alloc both go back through free, so every delete form can ignore
// size and alignment.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
