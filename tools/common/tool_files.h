// File access of the companion tools: a path names a file, "-" names the
// standard stream. Reading returns the whole text, checked as UTF-8 with the
// planner's own check, or a one-line reason; writing replaces the file or
// fills standard output.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct FileProblem {
  std::string reason;  // "cannot open FILE: No such file or directory" and the like
};

std::variant<std::string, FileProblem> read_text_file(const std::string& path);

std::optional<FileProblem> write_text_file(const std::string& path, std::string_view text);
