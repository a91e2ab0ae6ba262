/*
 * Moves whole texts between a string and a file or standard stream, turning each failure into a
 * FileProblem. For a failed open, read or write the reason is built from errno.
 */
#include "common/tool_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "documents/utf8_check.h"

namespace {

std::string system_reason(const char* action, const std::string& path) {
  return std::string(action) + " " + (path == "-" ? std::string("standard stream") : path) + ": " +
         std::strerror(errno);
}

}  // namespace

std::variant<std::string, FileProblem> read_text_file(const std::string& path) {
  std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) return FileProblem{system_reason("cannot open", path)};
  std::string text;
  char buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart, and
  // it has to be asked while the file is still open.
  const bool failed = std::ferror(file) != 0;
  if (file != stdin) std::fclose(file);
  if (failed) return FileProblem{system_reason("cannot read", path)};
  if (!is_valid_utf8(text))
    return FileProblem{(path == "-" ? std::string("standard input") : path) + " is not UTF-8 text"};
  return text;
}

std::optional<FileProblem> write_text_file(const std::string& path, std::string_view text) {
  std::FILE* file = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
  if (file == nullptr) return FileProblem{system_reason("cannot create", path)};
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Output is buffered, so a full disk may show only on the flush or close; that result counts as
  // much as fwrite's. Standard output is flushed but left open.
  const bool closed = file == stdout ? std::fflush(file) == 0 : std::fclose(file) == 0;
  if (!written || !closed) return FileProblem{system_reason("cannot write", path)};
  return std::nullopt;
}
