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

#include "common/digits.h"
#include "common/plan_reader.h"
#include "common/problem.h"
#include "common/text.h"
#include "common/tool_files.h"
#include "common/tool_main.h"
#include "view/page.h"
#include "view/svg.h"

namespace {

constexpr int WRITTEN = 0;
constexpr int NOT_DRAWABLE = 1;
constexpr int UNREADABLE = 2;

const char* const USAGE =
    "usage: pushplan-view PROBLEM PLAN [--step STEP] [-o FILE.html]\n"
    "       pushplan-view PROBLEM PLAN --svg STEP [-o FILE.svg]\n";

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

std::variant<Arguments, std::string> parse_arguments(const std::vector<std::string>& args) {
  Arguments parsed;
  bool output_seen = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-o" || arg == "--svg" || arg == "--step") {
      if (i + 1 == args.size()) return arg + " needs a value";
      const std::string& value = args[++i];
      if (arg == "-o") {
        if (output_seen) return std::string("-o is given twice");
        if (value.empty()) return std::string("-o needs a file name, or - for standard output");
        output_seen = true;
        parsed.output = value;
      } else {
        std::optional<size_t>& step = arg == "--svg" ? parsed.svg_step : parsed.page_step;
        if (step) return arg + " is given twice";
        step = digits_value(value, 18);
        if (!step) return arg + " needs a step number (0, 1, 2, ...), not \"" + value + "\"";
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option " + arg;
    } else {
      parsed.files.push_back(arg);
    }
  }
  if (parsed.svg_step && parsed.page_step)
    return std::string("--step and --svg cannot be given together (--svg draws the step it names)");
  if (parsed.files.size() != 2) return std::string("expected two files, the problem and the plan");
  if (parsed.files[0] == "-" && parsed.files[1] == "-")
    return std::string("only one of PROBLEM and PLAN can be standard input");
  return parsed;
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

int main(int argc, char** argv) {
  return run_tool(argc, argv, "pushplan-view", USAGE, WRITTEN, UNREADABLE, parse_arguments, view);
}
