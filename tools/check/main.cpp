// pushplan-check PROBLEM PLAN: checks a plan document against its problem
// document (either may be "-" for standard input). Prints "valid: ..." and
// exits 0, "invalid: <first violation>" and exits 1, "no plan" and exits 3 for
// a null plan, a diagnostic on standard error with exit 2 when an argument or
// an input cannot be used, and "out of memory" with exit 4.
#include <cstdio>
#include <string>
#include <vector>

#include "checker/lifelong_log.h"
#include "documents/competition.h"
#include "pushplan/check.h"
#include "pushplan/problem.h"
#include "toolkit/command_line.h"
#include "toolkit/tool_files.h"
#include "toolkit/tool_main.h"

namespace {

constexpr const char* PROGRAM = "pushplan-check";
constexpr int VALID = 0;
constexpr int INVALID = 1;
constexpr int UNREADABLE = 2;
// run_tool is not given a status for refused arguments, so this ties the number used here to the
// toolkit's. If either changes alone, the build stops and the two cannot drift apart.
static_assert(UNREADABLE == EXIT_BAD_ARGUMENTS);
constexpr int NO_PLAN = 3;

// Returns the status as well as printing, so a caller can report and leave in one return
// statement.
int unreadable(const std::string& message) {
  std::fprintf(stderr, "pushplan-check: %s\n", message.c_str());
  return UNREADABLE;
}

const char* const HELP =
    "usage: pushplan-check PROBLEM PLAN   (either file may be - for standard input)\n"
    "       pushplan-check --lifelong PROBLEM.json LOG.json\n"
    "\n"
    "Checks a plan document against its problem document and prints the verdict: valid with the\n"
    "plan's sum of costs (steps moved and waited, step 0 not counted), sum of path lengths and\n"
    "makespan, or the plan's first violation.\n"
    "\n"
    "pushplan-check --lifelong PROBLEM.json LOG.json checks the log of pushplan-run step by step\n"
    "against the competition's problem: moves, pushes, collisions, tasks revealed, given, appearing\n"
    "and delivered at the right cells.\n"
    "\n"
    "Exit status: 0 valid, 1 invalid, 2 bad arguments, an unreadable file or a problem the planner\n"
    "refuses, 3 no plan (results is null), 4 out of memory.\n";

// Reads the problem, then the plan, then compares them, leaving at the first failure. `doing` is a
// reference to the caller's pointer and is set before each stage, so the caller can tell which
// stage was under way if memory runs out.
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
  // An Error here means that no verdict was reached. It is reported against the problem and exits
  // 2, whereas a plan that breaks a rule arrives as a Verdict and exits 1.
  if (auto* why = std::get_if<pushplan::Error>(&checked))
    return unreadable("problem " + problem_path + ": " + why->description);
  const pushplan::Verdict& verdict = std::get<pushplan::Verdict>(checked);
  std::printf("%s\n", verdict.line.c_str());
  switch (verdict.kind) {
    case pushplan::VerdictKind::Valid: return VALID;
    case pushplan::VerdictKind::Invalid: return INVALID;
    case pushplan::VerdictKind::NoPlan: return NO_PLAN;
  }
  // Reached only if `kind` holds none of the values above; the plan then does not count as valid.
  return INVALID;
}

// The counterpart of check for a run's log, with the same stages and the same use of `doing`.
// Errors come as plain strings here, and what a string means depends on the call: from the two
// readers it is unusable input, exit 2.
int check_lifelong(const std::string& problem_path, const std::string& log_path, const char*& doing) {
  doing = "reading the problem";
  auto problem = read_competition_problem(problem_path);
  if (auto* why = std::get_if<std::string>(&problem)) return unreadable(*why);
  doing = "reading the log";
  auto log_text = read_text_file(log_path);
  if (auto* why = std::get_if<FileProblem>(&log_text)) return unreadable(why->reason);
  auto log = read_lifelong_log(std::get<std::string>(log_text));
  if (auto* why = std::get_if<std::string>(&log)) return unreadable("log " + log_path + ": " + *why);
  doing = "checking the log";
  auto checked = check_lifelong_log(std::get<CompetitionProblem>(problem), std::get<LifelongLogDocument>(log));
  // This string is the verdict and not a reading error, so it goes to standard output with exit 1.
  if (auto* why = std::get_if<std::string>(&checked)) {
    std::printf("invalid: %s\n", why->c_str());
    return INVALID;
  }
  const LogSummary& summary = std::get<LogSummary>(checked);
  // The casts make the arguments match %llu whatever type the counters have.
  std::printf("valid: %zu steps, %llu tasks finished, %llu skipped\n", summary.steps,
              static_cast<unsigned long long>(summary.finished), static_cast<unsigned long long>(summary.skipped));
  return VALID;
}

// The false says that the option takes no value, so a word after --lifelong is still an operand.
constexpr OptionSpec CHECK_OPTIONS[] = {{"--lifelong", false}};

struct CheckArguments {
  std::string problem;
  std::string plan;  // the run's log with --lifelong
  bool lifelong = false;
};

// Gives the files to check, a request for help, or the reason for refusing. Help is looked at
// before the operands are counted, since otherwise --help without files would be refused.
std::variant<CheckArguments, HelpWanted, std::string> parse_arguments(const std::vector<std::string>& args) {
  auto parsed = parse_command_line(args, CHECK_OPTIONS);
  if (auto* why = std::get_if<std::string>(&parsed)) return *why;
  const CommandLine& line = std::get<CommandLine>(parsed);
  if (line.help) return HelpWanted{};
  if (line.operands.size() != 2) return std::string("expected two files, the problem and the plan");
  // Both reads would share one stream: the first takes the whole text and leaves nothing for the
  // second.
  if (line.operands[0] == "-" && line.operands[1] == "-")
    return std::string("only one of PROBLEM and PLAN can be standard input");
  // The values fill the fields by position, so their order must follow the declaration of
  // CheckArguments.
  return CheckArguments{line.operands[0], line.operands[1], option_given(line, "--lifelong")};
}

int check_files(const CheckArguments& arguments, const char*& doing) {
  const int status = arguments.lifelong ? check_lifelong(arguments.problem, arguments.plan, doing)
                                        : check(arguments.problem, arguments.plan, doing);
  // printf may only have filled a buffer, so a full disk or closed pipe can first show here.
  // Without the flush a lost verdict could still exit 0; with it the status becomes 2.
  if (std::fflush(stdout) != 0) return unreadable("cannot write to standard output");
  return status;
}

}  // namespace

int main(int argc, char** argv) { return run_tool(argc, argv, PROGRAM, HELP, VALID, parse_arguments, check_files); }
