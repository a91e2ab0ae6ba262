// pushplan-check PROBLEM PLAN: checks a plan document against its problem
// document (either may be "-" for standard input). Prints "valid: ..." and
// exits 0, "invalid: <first violation>" and exits 1, "no plan" and exits 3 for
// a null plan, a diagnostic on standard error with exit 2 when an input
// cannot be read, and "out of memory" with exit 4.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "common/memory_exhaustion.h"
#include "common/tool_files.h"
#include "pushplan/check.h"
#include "pushplan/problem.h"

namespace {

constexpr int VALID = 0;
constexpr int INVALID = 1;
constexpr int UNREADABLE = 2;
constexpr int NO_PLAN = 3;

int unreadable(const std::string& message) {
  std::fprintf(stderr, "pushplan-check: %s\n", message.c_str());
  return UNREADABLE;
}

int usage(const char* problem) {
  std::fprintf(stderr,
               "pushplan-check: %s\n"
               "usage: pushplan-check PROBLEM PLAN   (either file may be - for standard input)\n",
               problem);
  return UNREADABLE;
}

int check(const std::string& problem_path, const std::string& plan_path, const char*& doing) {
  doing = "reading the problem";
  auto problem_text = read_text_file(problem_path);
  if (auto* why = std::get_if<FileProblem>(&problem_text)) return unreadable(why->reason);
  auto problem = pushplan::read_problem(std::get<std::string>(problem_text));
  if (auto* why = std::get_if<pushplan::Error>(&problem))
    return unreadable("problem " + problem_path + ": " + why->description);

  doing = "reading the plan";
  auto plan_text = read_text_file(plan_path);
  if (auto* why = std::get_if<FileProblem>(&plan_text)) return unreadable(why->reason);
  auto plan = pushplan::read_plan(std::get<std::string>(plan_text));
  if (auto* why = std::get_if<pushplan::Error>(&plan)) return unreadable("plan " + plan_path + ": " + why->description);

  doing = "checking the plan";
  auto checked = pushplan::check_document(std::get<pushplan::Problem>(problem), std::get<pushplan::PlanDocument>(plan));
  if (auto* why = std::get_if<pushplan::Error>(&checked))
    return unreadable("problem " + problem_path + ": " + why->description);
  const pushplan::Verdict& verdict = std::get<pushplan::Verdict>(checked);
  std::printf("%s\n", verdict.line.c_str());
  switch (verdict.kind) {
    case pushplan::VerdictKind::Valid: return VALID;
    case pushplan::VerdictKind::Invalid: return INVALID;
    case pushplan::VerdictKind::NoPlan: return NO_PLAN;
  }
  return INVALID;
}

}  // namespace

int main(int argc, char** argv) {
  report_exhausted_memory_at_termination("pushplan-check");
  const char* doing = "reading the arguments";
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
      std::printf("usage: pushplan-check PROBLEM PLAN   (either file may be - for standard input)\n");
      return VALID;
    }
    if (args.size() != 2) return usage("expected two files, the problem and the plan");
    if (args[0] == "-" && args[1] == "-") return usage("only one of PROBLEM and PLAN can be standard input");
    const int status = check(args[0], args[1], doing);
    if (std::fflush(stdout) != 0) return unreadable("cannot write to standard output");
    return status;
  } catch (const std::bad_alloc&) {
    return exhausted_memory("pushplan-check", doing);
  }
}
