#include "solve/stats_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "checker/stats_row.h"

StatsFile::StatsFile(StatsFile&& other) noexcept : path(std::move(other.path)), fd(other.fd) { other.fd = -1; }

StatsFile::~StatsFile() {
  if (fd >= 0) ::close(fd);
}

std::variant<StatsFile, std::string> open_stats(const std::string& path) {
  StatsFile file;
  file.path = path;
  file.fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (file.fd < 0) return path + ": " + std::strerror(errno);
  struct stat status {};
  if (::fstat(file.fd, &status) == 0 && S_ISDIR(status.st_mode)) return path + ": " + std::strerror(EISDIR);
  return file;
}

std::optional<std::string> append_stats(const StatsFile& file, const std::string& row) {
  auto failure = [&] { return file.path + ": " + std::strerror(errno); };
  // Whether the file is empty and the row that follows are one step for
  // every run sharing the file: two runs that create it at once would both
  // see it empty.
  while (::flock(file.fd, LOCK_EX) != 0)
    if (errno != EINTR) return failure();
  std::optional<std::string> why;
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) why = failure();
  const std::string text = status.st_size == 0 ? stats_header() + row : row;
  for (size_t done = 0; !why && done < text.size();) {
    const ssize_t put = ::write(file.fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      why = failure();
      // A part of a row would run into the next run's row.
      if (done > 0) (void)::ftruncate(file.fd, status.st_size);
    }
    done += static_cast<size_t>(std::max<ssize_t>(put, 0));
  }
  ::flock(file.fd, LOCK_UN);
  return why;
}
