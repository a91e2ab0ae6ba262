/*
 * Turns a finished run into one CSV line and appends it to a statistics file that several
 * processes may share. The header and the row builder must agree on their columns. The file is
 * opened first and its descriptor is owned by a move-only handle. Appending then takes an
 * exclusive lock, decides from the file's size whether the header is due, and writes until the
 * text is out or a write fails.
 */
#include "solve/stats_row.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Text without a comma, quote or line feed is returned unchanged; otherwise it is wrapped in
// quotes and each inner quote is doubled, so a"b,c becomes "a""b,c".
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

// An absent figure becomes an empty field, which keeps it distinct from a real 0 and the later
// columns in place.
std::string optional_number(const std::optional<uint64_t>& value) { return value ? std::to_string(*value) : ""; }

}  // namespace

std::string stats_header() {
  return "instance,solver,robots,outcome,reason,wall_seconds,peak_memory_kib,nodes,expansions,sum_of_costs,makespan,"
         "lower_bound\n";
}

std::string stats_row(const std::string& instance, const SolveFigures& figures, uint64_t peak_memory_kib) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", figures.wall_seconds);
  std::string row = csv_field(instance);
  // The order here must match stats_header. The solver and outcome go in unquoted, so they must
  // hold no comma, quote or line feed.
  for (const std::string& field :
       {figures.solver, std::to_string(figures.robots), figures.outcome, csv_field(figures.reason),
        std::string(seconds), std::to_string(peak_memory_kib), std::to_string(figures.nodes),
        std::to_string(figures.expansions), optional_number(figures.sum_of_costs), optional_number(figures.makespan),
        optional_number(figures.lower_bound)})
    row.append(",").append(field);
  row.push_back('\n');
  return row;
}

// The source gives up its descriptor, or both destructors would close the same number.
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
  // A failed fstat leaves the size at 0, but the loop below is then skipped, so no stray header is
  // written.
  const std::string text = status.st_size == 0 ? stats_header() + row : row;
  for (size_t done = 0; !why && done < text.size();) {
    const ssize_t put = ::write(file.fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write that returns 0 sets no errno, so one is supplied for the message.
      if (put == 0) errno = ENOSPC;
      why = failure();
      // A part of a row would run into the next run's row.
      if (done > 0) (void)::ftruncate(file.fd, status.st_size);
    }
    // After a failure put may be -1; clamping it keeps the cast from producing a huge count.
    done += static_cast<size_t>(std::max<ssize_t>(put, 0));
  }
  ::flock(file.fd, LOCK_UN);
  return why;
}
