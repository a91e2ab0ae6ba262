// pushplan-view PROBLEM PLAN [--step STEP] [-o FILE] [--svg STEP]: draws a
// plan. Without --svg it writes one self-contained HTML page that plays the
// plan, opened at --step (0 by default); with --svg it writes the static SVG
// drawing of one step. FILE "-" or no -o means standard output; a file is
// replaced whole or not at all. Exit status: 0 written, 1 the plan's entries
// do not match the problem's robots, 2 unreadable input, bad arguments (a step
// past the plan's last included) or a failed write, 4 out of memory.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "checker/plan_reader.h"
#include "checker/problem.h"
#include "model/text.h"
#include "toolkit/command_line.h"
#include "toolkit/tool_files.h"
#include "toolkit/tool_main.h"
#include "view/page.h"
#include "view/svg.h"

namespace {

constexpr int WRITTEN = 0;
constexpr int NOT_DRAWABLE = 1;
constexpr int UNREADABLE = 2;

const char* const HELP =
    "usage: pushplan-view PROBLEM PLAN [--step STEP] [-o FILE.html]\n"
    "       pushplan-view PROBLEM PLAN --svg STEP [-o FILE.svg]\n"
    "\n"
    "Draws a plan: a page that plays it, opened at --step (0 by default), or with --svg the\n"
    "drawing of one step. Either file may be - for standard input; -o - or no -o writes to\n"
    "standard output. An option is given at most once, as --name VALUE or --name=VALUE.\n"
    "\n"
    "Exit status: 0 written, 1 the plan's entries do not match the problem's robots,\n"
    "2 bad arguments (a step past the plan's last included), an unreadable input or a failed\n"
    "write, 4 out of memory.\n";

// Steps are counted in plain digits, at most 18 of them.
constexpr uint64_t LAST_STEP_WRITABLE = 999999999999999999;

constexpr OptionSpec OPTIONS[] = {{"-o", true}, {"--step", true}, {"--svg", true}};

struct Arguments {
  std::vector<std::string> files;
  std::string output = "-";
  std::optional<size_t> svg_step;
  std::optional<size_t> page_step;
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
  if (arguments.files.size() != 2) return std::string("expected two files, the problem and the plan");
  if (arguments.files[0] == "-" && arguments.files[1] == "-")
    return std::string("only one of PROBLEM and PLAN can be standard input");
  return arguments;
}

// The problem's file name without its folder names the page.
std::string page_title(const std::string& problem_path) {
  if (problem_path == "-") return "pushplan-view: standard input";
  return "pushplan-view: " + problem_path.substr(problem_path.find_last_of('/') + 1);
}

int view(const Arguments& args, const char*& doing) {
  auto output = open_output(args.output);
  if (auto* why = std::get_if<FileProblem>(&output)) return fail(why->reason);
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
