// The statistics file of pushplan-solve: one row of common/stats_row.h per
// run, appended, with the header written when the file is new or empty. Runs
// that share one file, even starting at once, each add their row whole, and
// the header is written once: a row is a single write at the file's end under
// an exclusive lock, taken back if it fails part way.
#pragma once

#include <optional>
#include <string>
#include <variant>

struct StatsFile {
  std::string path;
  int fd = -1;

  StatsFile() = default;
  StatsFile(StatsFile&& other) noexcept;
  StatsFile& operator=(StatsFile&&) = delete;
  ~StatsFile();
};

// Opens the file for appending, creating it when missing, so that a path
// that cannot be used is found before the run; otherwise the failure's
// description ("PATH: Permission denied").
std::variant<StatsFile, std::string> open_stats(const std::string& path);

// The failure's description, or none when the row was appended.
std::optional<std::string> append_stats(const StatsFile& file, const std::string& row);
