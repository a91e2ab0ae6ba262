// File access of the companion tools: a path names a file, "-" names the
// standard stream. Reading returns the whole text, checked as UTF-8 with the
// planner's own check, or a one-line reason.
//
// An output is seen by readers either as it was or whole, never torn: a file
// is written to a temporary file beside it, created when the output is opened
// (so that a missing folder or an unwritable path is reported before any
// work), and renamed over the file when finished. An output dropped unfinished
// (an error, or a termination signal: see common/termination.h) leaves the
// earlier file as it was and no temporary file behind. Standard output, and a
// path naming a device or a pipe, are written in place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct FileProblem {
  std::string reason;  // "cannot open FILE: No such file or directory" and the like
};

std::variant<std::string, FileProblem> read_text_file(const std::string& path);

struct OutputFile {
  std::string path;       // as given, for messages
  std::string place;      // the file the temporary file replaces: path, or the file a link names
  std::string temporary;  // empty when written in place
  int fd = -1;
  bool finished = false;

  OutputFile() = default;
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  ~OutputFile();
};

std::variant<OutputFile, FileProblem> open_output(const std::string& path);

// Appends to the output; nothing is seen at the path before finish_output.
std::optional<FileProblem> write_output(OutputFile& output, std::string_view bytes);

// Puts the written bytes in place: after it a reader sees the whole output.
std::optional<FileProblem> finish_output(OutputFile& output);

// write_output and finish_output with termination held: standard output too
// gets the whole text or nothing.
std::optional<FileProblem> write_whole_output(OutputFile& output, std::string_view text);
