// The entry of the tools that parse options and write a file: "--help" or
// "-h" alone prints the usage and returns `written`; arguments that do not
// parse give "NAME: reason" and the usage on standard error and `refused`;
// otherwise `run` does the work and its status is returned. `run` names the
// step under way in its second argument, so that exhausted memory is
// reported with it ("NAME: out of memory while reading the map") and
// EXIT_OUT_OF_MEMORY; a termination signal removes an unfinished output.
#pragma once

#include <cstdio>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "common/memory_exhaustion.h"
#include "common/termination.h"

template <class Arguments, class Run>
int run_tool(int argc, char** argv, const char* name, const char* usage, int written, int refused,
             std::variant<Arguments, std::string> (*parse)(const std::vector<std::string>&), Run run) {
  report_exhausted_memory_at_termination(name);
  remove_unfinished_outputs_on_termination();
  const char* doing = "reading the arguments";
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
      std::fputs(usage, stdout);
      return written;
    }
    auto parsed = parse(args);
    if (auto* why = std::get_if<std::string>(&parsed)) {
      std::fprintf(stderr, "%s: %s\n%s", name, why->c_str(), usage);
      return refused;
    }
    return run(std::get<Arguments>(parsed), doing);
  } catch (const std::bad_alloc&) {
    return exhausted_memory(name, doing);
  }
}
