// pushplan-view PROBLEM PLAN [--step STEP] [-o FILE] [--svg STEP]: draws a
// plan. Without --svg it writes one self-contained HTML page that plays the
// plan, opened at --step (0 by default); with --svg it writes the static SVG
// drawing of one step. pushplan-view --lifelong PROBLEM LOG [--step STEP]
// [-o FILE] writes the page that plays a lifelong run's log on its
// competition problem's map. FILE "-" or no -o means standard output; a file
// is replaced whole or not at all. Exit status: 0 written, 1 the plan's
// entries do not match the problem's robots (or the log cannot be drawn on
// the problem's map), 2 unreadable input, bad arguments (a step past the
// plan's last included) or a failed write, 4 out of memory.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "checker/lifelong_log.h"
#include "checker/plan_reader.h"
#include "checker/problem.h"
#include "model/text.h"
#include "toolkit/command_line.h"
#include "toolkit/tool_files.h"
#include "toolkit/tool_main.h"
#include "view/lifelong_page.h"
#include "view/page.h"
#include "view/svg.h"

namespace {

constexpr int WRITTEN = 0;
constexpr int NOT_DRAWABLE = 1;
constexpr int UNREADABLE = 2;

const char* const HELP =
    "usage: pushplan-view PROBLEM PLAN [--step STEP] [-o FILE.html]\n"
    "       pushplan-view PROBLEM PLAN --svg STEP [-o FILE.svg]\n"
    "       pushplan-view --lifelong PROBLEM.json LOG.json [--step STEP] [-o FILE.html]\n"
    "\n"
    "Draws a plan: a page that plays it, opened at --step (0 by default), or with --svg the\n"
    "drawing of one step. Either file may be - for standard input; -o - or no -o writes to\n"
    "standard output. An option is given at most once, as --name VALUE or --name=VALUE.\n"
    "\n"
    "With --lifelong it draws the log of pushplan-run (-o LOG.json) on the map of its problem\n"
    "(the competition's problem file that pushplan-run read): a page that plays the executed\n"
    "steps, with the tasks finished and a chart of them per window of steps, a box to find a\n"
    "robot by its number, a view that follows it, a heat map of where robots on a task wait\n"
    "and a legend. The page's verdict is pushplan-check --lifelong's on the log.\n"
    "\n"
    "Exit status: 0 written, 1 the plan's entries do not match the problem's robots (with\n"
    "--lifelong: the log's map size, robots or cells do not fit the problem), 2 bad arguments\n"
    "(a step past the plan's last included), an unreadable input or a failed write, 4 out of\n"
    "memory.\n";

// Steps are counted in plain digits, at most 18 of them.
constexpr uint64_t LAST_STEP_WRITABLE = 999999999999999999;

constexpr OptionSpec OPTIONS[] = {{"-o", true}, {"--step", true}, {"--svg", true}, {"--lifelong", false}};

struct Arguments {
  std::vector<std::string> files;
  std::string output = "-";
  std::optional<size_t> svg_step;
  std::optional<size_t> page_step;
  bool lifelong = false;
};

int fail(const std::string& message) {
  std::fprintf(stderr, "pushplan-view: %s\n", message.c_str());
  return UNREADABLE;
}

std::variant<Arguments, HelpWanted, std::string> parse_arguments(const std::vector<std::string>& args) {
  auto parsed = parse_command_line(args, OPTIONS);
  if (auto* why = std::get_if<std::string>(&parsed)) return *why;
  const CommandLine& line = std::get<CommandLine>(parsed);
  if (line.help) return HelpWanted{};
  Arguments arguments;
  arguments.files = line.operands;
  for (const auto& [name, value] : line.options) {
    if (name == "--lifelong") {
      arguments.lifelong = true;
      continue;
    }
    if (name == "-o") {
      if (value.empty()) return std::string("-o needs a file name, or - for standard output");
      arguments.output = value;
      continue;
    }
    auto step = whole_number(name, value, 0, LAST_STEP_WRITABLE);
    if (auto* why = std::get_if<std::string>(&step)) return *why;
    (name == "--svg" ? arguments.svg_step : arguments.page_step) = std::get<uint64_t>(step);
  }
  if (arguments.svg_step && arguments.page_step)
    return std::string("--step and --svg cannot be given together (--svg draws the step it names)");
  if (arguments.lifelong && arguments.svg_step)
    return std::string("--svg draws a step of a plan, not of a lifelong log");
  const char* const second = arguments.lifelong ? "LOG" : "PLAN";
  if (arguments.files.size() != 2)
    return cat("expected two files, the problem and the ", arguments.lifelong ? "log" : "plan");
  if (arguments.files[0] == "-" && arguments.files[1] == "-")
    return cat("only one of PROBLEM and ", second, " can be standard input");
  return arguments;
}

// The problem's file name without its folder names the page.
std::string page_title(const std::string& problem_path) {
  if (problem_path == "-") return "pushplan-view: standard input";
  return "pushplan-view: " + problem_path.substr(problem_path.find_last_of('/') + 1);
}

// The problem is read by its path, since it names its map, agents and tasks
// files relative to itself.
int view_lifelong(const Arguments& args, OutputFile& output, const char*& doing) {
  if (args.files[0] == "-") return fail("the problem of --lifelong is read from its file, not standard input");
  doing = "reading the problem";
  auto problem = read_competition_problem(args.files[0]);
  if (auto* why = std::get_if<std::string>(&problem)) return fail(*why);
  doing = "reading the log";
  auto log_text = read_text_file(args.files[1]);
  if (auto* why = std::get_if<FileProblem>(&log_text)) return fail(why->reason);
  auto log = read_lifelong_log(std::get<std::string>(log_text));
  if (auto* why = std::get_if<std::string>(&log)) return fail("log " + args.files[1] + ": " + *why);
  // The text goes before the scene is made: 5,000 steps of 2,500 robots are over 100 MB of it.
  std::get<std::string>(log_text) = std::string();
  doing = "drawing the log";
  auto scene = build_lifelong_scene(std::get<CompetitionProblem>(problem), std::get<LifelongLogDocument>(log));
  if (auto* why = std::get_if<std::string>(&scene)) {
    std::fprintf(stderr, "pushplan-view: cannot draw the log: %s\n", why->c_str());
    return NOT_DRAWABLE;
  }
  const LifelongScene& drawn = std::get<LifelongScene>(scene);
  const size_t step = args.page_step.value_or(0);
  if (step > drawn.last_step)
    return fail(cat("--step ", std::to_string(step), ": the log's last step is ", std::to_string(drawn.last_step)));
  doing = "writing the page";
  const std::string text = render_lifelong_page(drawn, page_title(args.files[1]), step);
  if (auto why = write_whole_output(output, text)) return fail(why->reason);
  return WRITTEN;
}

int view(const Arguments& args, const char*& doing) {
  auto output = open_output(args.output);
  if (auto* why = std::get_if<FileProblem>(&output)) return fail(why->reason);
  if (args.lifelong) return view_lifelong(args, std::get<OutputFile>(output), doing);
  doing = "reading the problem";
  auto problem_text = read_text_file(args.files[0]);
  if (auto* why = std::get_if<FileProblem>(&problem_text)) return fail(why->reason);
  auto problem = load_problem(std::get<std::string>(problem_text));
  if (auto* why = std::get_if<std::string>(&problem)) return fail("problem " + args.files[0] + ": " + *why);
  doing = "reading the plan";
  auto plan_text = read_text_file(args.files[1]);
  if (auto* why = std::get_if<FileProblem>(&plan_text)) return fail(why->reason);
  auto plan = read_plan(std::get<std::string>(plan_text));
  if (auto* why = std::get_if<PlanReadError>(&plan))
    return fail("plan " + args.files[1] + ": " + render_plan_read_error(*why));

  doing = "drawing the plan";
  auto scene = build_scene(std::get<Problem>(problem), std::get<Output>(plan));
  if (auto* why = std::get_if<std::string>(&scene)) {
    std::fprintf(stderr, "pushplan-view: cannot draw the plan: %s\n", why->c_str());
    return NOT_DRAWABLE;
  }
  const Scene& drawn = std::get<Scene>(scene);
  const char* const option = args.svg_step ? "--svg" : "--step";
  const size_t step = args.svg_step.value_or(args.page_step.value_or(0));
  if (step > drawn.last_step)
    return fail(cat(option, " ", std::to_string(step), ": the plan's last step is ", std::to_string(drawn.last_step)));
  const std::string text = args.svg_step ? render_svg(drawn, step, SvgForm::Standalone)
                                         : render_page(drawn, page_title(args.files[0]), step);
  doing = args.svg_step ? "writing the drawing" : "writing the page";
  if (auto why = write_whole_output(std::get<OutputFile>(output), text)) return fail(why->reason);
  return WRITTEN;
}

}  // namespace

int main(int argc, char** argv) { return run_tool(argc, argv, "pushplan-view", HELP, WRITTEN, parse_arguments, view); }
