// Runs an executable as a child process with a chosen standard input and
// standard output setting, and collects what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

enum class StdoutMode { Capture, Closed, BrokenPipe, File };
enum class StdinMode { Feed, Closed };

struct ProcessOptions {
  std::vector<std::string> arguments;  // after the program name
  StdinMode stdin_mode = StdinMode::Feed;
  std::string input;
  size_t feed_chunk = 0;  // 0: all at once; otherwise bytes per write, with a pause between writes
  StdoutMode stdout_mode = StdoutMode::Capture;
  std::string stdout_file;       // for StdoutMode::File
  long address_space_limit = 0;  // bytes; 0: no limit
};

struct ProcessResult {
  int exit_status = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string out;
  std::string err;
};

ProcessResult run_child(const std::string& program, const ProcessOptions& options);

std::string read_file(const std::string& path);
