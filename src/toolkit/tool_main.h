// The entry of the tools that parse options and write a file: help asked for
// prints the help (usage and exit statuses) on standard output and returns
// `written`; arguments that do not parse give the one line of
// common/command_line.h and EXIT_BAD_ARGUMENTS; otherwise `run` does the work
// and its status is returned. `run` names the step under way in its second
// argument, so that exhausted memory is reported with it ("NAME: out of
// memory while reading the map") and EXIT_OUT_OF_MEMORY; a termination signal
// removes an unfinished output.
#pragma once

#include <new>
#include <string>
#include <variant>
#include <vector>

#include "toolkit/command_line.h"
#include "toolkit/memory_exhaustion.h"
#include "toolkit/termination.h"

template <class Arguments, class Run>
int run_tool(int argc, char** argv, const char* name, const char* help, int written,
             std::variant<Arguments, HelpWanted, std::string> (*parse)(const std::vector<std::string>&), Run run) {
  report_exhausted_memory_at_termination(name);
  remove_unfinished_outputs_on_termination();
  const char* doing = "reading the arguments";
  try {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto parsed = parse(args);
    if (std::holds_alternative<HelpWanted>(parsed)) return print_help(help) ? written : EXIT_BAD_ARGUMENTS;
    if (auto* why = std::get_if<std::string>(&parsed)) return refuse_arguments(name, *why);
    return run(std::get<Arguments>(parsed), doing);
  } catch (const std::bad_alloc&) {
    return exhausted_memory(name, doing);
  }
}
