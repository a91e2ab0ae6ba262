#include "toolkit/tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "documents/utf8_check.h"
#include "toolkit/termination.h"

namespace {

std::string system_reason(const char* action, const std::string& path) {
  return std::string(action) + " " + (path == "-" ? std::string("standard stream") : path) + ": " +
         std::strerror(errno);
}

// A file name the user never chose, beside the file it replaces: hidden, and
// distinct between processes, so that two runs writing one path do not share
// a temporary file. A long name is shortened so the temporary name stays
// within the system's limit on a name.
std::string temporary_name(const std::string& place, unsigned attempt) {
  const size_t slash = place.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : place.substr(0, slash + 1);
  const std::string name = place.substr(folder.size()).substr(0, 160);
  return folder + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
}

std::optional<FileProblem> write_all(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return FileProblem{system_reason("cannot write", path)};
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return std::nullopt;
}

}  // namespace

std::variant<std::string, FileProblem> read_text_file(const std::string& path) {
  std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) return FileProblem{system_reason("cannot open", path)};
  std::string text;
  char buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  if (file != stdin) std::fclose(file);
  if (failed) return FileProblem{system_reason("cannot read", path)};
  if (!is_valid_utf8(text))
    return FileProblem{(path == "-" ? std::string("standard input") : path) + " is not UTF-8 text"};
  return text;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path(std::move(other.path)),
      place(std::move(other.place)),
      temporary(std::move(other.temporary)),
      fd(other.fd),
      finished(other.finished) {
  other.temporary.clear();
  other.fd = -1;
  other.finished = true;
}

OutputFile::~OutputFile() {
  if (fd > STDERR_FILENO) ::close(fd);
  if (!finished && !temporary.empty()) {
    ::unlink(temporary.c_str());
    forget_unfinished_output(temporary.c_str());
  }
}

std::variant<OutputFile, FileProblem> open_output(const std::string& path) {
  OutputFile output;
  output.path = path;
  output.place = path;
  if (path == "-") {
    output.fd = STDOUT_FILENO;
    return output;
  }
  struct stat target {};
  const bool exists = ::stat(path.c_str(), &target) == 0;
  if (exists && !S_ISREG(target.st_mode)) {
    // A device, a pipe or a folder cannot be replaced by renaming, and a
    // folder refuses to be opened for writing.
    output.fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (output.fd < 0) return FileProblem{system_reason("cannot create", path)};
    return output;
  }
  if (exists) {
    // The rename would replace even a file its owner made read-only; writing
    // in place would not, and neither does this.
    if (::access(path.c_str(), W_OK) != 0) return FileProblem{system_reason("cannot create", path)};
    struct stat link {};
    char resolved[PATH_MAX];
    // Writing through a link replaced the file it names, and so does the rename.
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && ::realpath(path.c_str(), resolved))
      output.place = resolved;
  }
  // Held, so that a signal cannot come between making the file and noting it down.
  TerminationHold hold;
  for (unsigned attempt = 0; output.fd < 0; ++attempt) {
    output.temporary = temporary_name(output.place, attempt);
    // Opened with the mode a new file gets, so the umask applies as it did to a file written in place.
    output.fd = ::open(output.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (output.fd < 0 && (errno != EEXIST || attempt == 100)) {
      const int error = errno;
      output.temporary.clear();
      errno = error;
      return FileProblem{system_reason("cannot create", path)};
    }
  }
  if (!remember_unfinished_output(output.temporary.c_str())) {
    ::unlink(output.temporary.c_str());
    output.temporary.clear();
    errno = EMFILE;
    return FileProblem{system_reason("cannot create", path)};
  }
  if (exists) (void)::fchmod(output.fd, target.st_mode & 0777);
  return output;
}

std::optional<FileProblem> write_output(OutputFile& output, std::string_view bytes) {
  return write_all(output.fd, bytes, output.path);
}

std::optional<FileProblem> finish_output(OutputFile& output) {
  if (output.temporary.empty()) {
    output.finished = true;
    return std::nullopt;
  }
  // The bytes reach the disk before the name does, so that a crash of the
  // machine leaves the earlier file rather than an empty one.
  if (::fsync(output.fd) != 0) return FileProblem{system_reason("cannot write", output.path)};
  const int fd = output.fd;
  output.fd = -1;
  if (::close(fd) != 0) return FileProblem{system_reason("cannot write", output.path)};
  if (::rename(output.temporary.c_str(), output.place.c_str()) != 0)
    return FileProblem{system_reason("cannot write", output.path)};
  output.finished = true;
  forget_unfinished_output(output.temporary.c_str());
  return std::nullopt;
}

std::optional<FileProblem> write_whole_output(OutputFile& output, std::string_view text) {
  TerminationHold hold;
  if (auto why = write_output(output, text)) return why;
  return finish_output(output);
}
