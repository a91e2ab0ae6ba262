// pushplan-run PROBLEM.json: runs a lifelong warehouse from the competition's
// problem files for a number of steps, planning the fleet a window at a time
// or by a one-step rule with priority inheritance, within a hard budget per
// step (or the baseline), and writes the executed
// log and a row of lifelong figures. Exit status 0 after the run, 2 for
// arguments or files that cannot be used, 4 when memory runs out.
#include <cstdio>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "lifelong/lifelong.h"
#include "lifelong/run_log.h"
#include "toolkit/command_line.h"
#include "toolkit/memory_exhaustion.h"
#include "toolkit/tool_files.h"
#include "toolkit/tool_main.h"

namespace {

constexpr const char* PROGRAM = "pushplan-run";

// The limits stated here, such as 100 for --window and 255 for --lane-turn-cost, repeat by hand
// the bounds checked in run, and the defaults are plain text too, not read from LifelongOptions. A
// change to either needs the same change here.
const char* const HELP =
    "usage: pushplan-run PROBLEM.json [--steps N] [--step-time SECONDS] [--window W] [--replan R]\n"
    "                    [--step-expansions N] [--robot-expansions N] [--seed S] [--planner pibt|window|baseline]\n"
    "                    [--appear arrival|assigned] [--appear-apart D] [--package-share F] [--held-share N]\n"
    "                    [--lanes one-way|free] [--lane-turn-cost C] [--aisle-ways columns|all|free]\n"
    "                    [--raise-after N] [--robots-per-cell K]\n"
    "                    [--table-cells N] [--table-memory MB]\n"
    "                    [-o LOG.json] [--stats FILE.csv] [--quiet]\n"
    "\n"
    "Runs the lifelong problem of the competition's start kit (a problem file naming its map, agents\n"
    "and tasks) for N steps (default 5000): tasks are revealed as the start kit reveals them, given to\n"
    "the nearest free robot, their packages appear when their cells are free and are pushed over their\n"
    "errands to the last, where they leave the map. The fleet moves by a one-step rule with priority\n"
    "inheritance (the default) or by plans of W steps ahead (--planner window).\n"
    "\n"
    "  --step-time S        hard limit on the work of one step, in seconds (default 1); robots whose\n"
    "                       turn the limit does not reach wait\n"
    "  --window W           steps planned ahead (default 16, at most 100)\n"
    "  --replan R           steps executed of each plan before the next (default 4, at most W)\n"
    "  --step-expansions N  a budget of one step's planning in states expanded instead of time: with it\n"
    "                       and without --step-time the run is the same on every machine\n"
    "  --robot-expansions N states one robot's search expands at most (default 4096)\n"
    "  --seed S             the seed of the planning order's ties (default 0)\n"
    "  --planner P          pibt: each step, robots by priority take their best move, asking the\n"
    "                       robots in the way to move first (default); window: the fleet planned W\n"
    "                       steps ahead every R steps; baseline: every robot planned alone, waiting\n"
    "                       where its step would collide\n"
    "  --window, --replan and --robot-expansions apply to the window planner\n"
    "  --appear WHEN        arrival: a package appears once its robot stands beside its cell (default);\n"
    "                       assigned: as soon as its task is given and its cell is free\n"
    "  --appear-apart D     a package appears only where no package on the map stands within D cells\n"
    "                       and on no cell one is pushed to next (default 2; 0: anywhere free)\n"
    "  --package-share F    packages on the map at once, at most this share of the robots (default 0.05,\n"
    "                       0.03 on a map of lanes: most cells where a package moves along one axis only\n"
    "                       lie in straight runs of four or more)\n"
    "  --held-share N       packages that have stood still 50 steps do not count against the share, up\n"
    "                       to N times the share of them (default 16; 0: every package counts)\n"
    "  --lanes L            free: every push allowed (default); one-way: on a map of lanes, packages\n"
    "                       keep to one-way lanes where that cuts no cell off\n"
    "  --raise-after N      a robot whose package is on the map and that has stood still N steps goes\n"
    "                       before the others for 32 steps, in an order drawn from the seed (default 8;\n"
    "                       0: never)\n"
    "  --aisle-ways A       columns: in a straight line of cells down a column that lie in no 2 x 2\n"
    "                       block of open cells, packages move one way at a time (default); all: along\n"
    "                       such rows too; free: both ways\n"
    "  --lane-turn-cost C   on a map of lanes, what turning a package at a crossing of one-wide aisles\n"
    "                       costs beyond the walk round, so that packages turn in the open (default\n"
    "                       32, at most 255; 0: nothing)\n"
    "  --robots-per-cell K  at most K robots at once wait for packages to appear on one cell (default\n"
    "                       0: any number)\n"
    "  --table-cells N      cells the distance tables of one step settle at most (default: as many as\n"
    "                       half the step time allows); a table cut there goes on at the next steps, so\n"
    "                       that with --step-expansions a run on a big map is the same on every machine\n"
    "  --table-memory MB    megabytes (2^20 bytes) the finished distance tables hold at most, the least\n"
    "                       recently used going first (default 2048)\n"
    "  -o LOG.json          the executed steps, the events and the figures\n"
    "  --stats FILE.csv     append a row of lifelong figures (the header once)\n"
    "  --quiet              no summary line on standard error\n"
    "\n"
    "Exit status: 0 the run is done, 2 bad arguments or unreadable files, 4 out of memory.\n";

// The flag tells whether the option takes a value; --quiet alone takes none. parse_arguments hands
// this table to the parser, so an option that run looks up by name has to be listed here as well.
constexpr OptionSpec OPTIONS[] = {
    {"--steps", true},           {"--step-time", true},        {"--window", true}, {"--replan", true},
    {"--step-expansions", true}, {"--robot-expansions", true}, {"--seed", true},   {"--planner", true},
    {"--appear", true},          {"--package-share", true},    {"-o", true},       {"--stats", true},
    {"--held-share", true},      {"--lanes", true},            {"--robots-per-cell", true}, {"--lane-turn-cost", true},
    {"--table-cells", true},     {"--table-memory", true},     {"--appear-apart", true},     {"--aisle-ways", true},
    {"--raise-after", true},     {"--quiet", false}};

// For files that cannot be read or written. It prints the reason and gives back the status, so run
// can return the call itself.
int unusable(const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", PROGRAM, why.c_str());
  return EXIT_BAD_ARGUMENTS;
}

// Names the problem in the stats row: "maps/small.json" becomes "small". The suffix goes only when
// something stands before it, so a file called just ".json" keeps its name instead of becoming
// empty.
std::string base_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() > 5 && name.ends_with(".json")) name.resize(name.size() - 5);
  return name;
}

// Adds one row to a file that may be shared by many runs, putting the header first when the file
// is missing or has no bytes yet. Returns false when the file cannot be opened, written in full or
// closed.
bool append_row(const std::string& path, const std::string& row) {
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  bool empty = true;
  if (probe) {
    // Reading one byte is enough to tell an empty file from one that already has its header. A
    // file that does not open for reading counts as empty.
    empty = std::fgetc(probe) == EOF;
    std::fclose(probe);
  }
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) return false;
  std::string text = empty ? lifelong_stats_header() : std::string();
  text += row;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The close comes first in the condition so that it happens even after a short write. Its result
  // counts because buffered bytes may reach the disk only then.
  return std::fclose(file) == 0 && written;
}

// Checks the arguments, reads the problem, runs it and writes the outputs, in that order, so a bad
// option is refused before any file is opened. `doing` is set ahead of each stage, which lets the
// caller name the stage under way. Exceptions such as std::bad_alloc are not caught here and pass
// on to the caller.
int run(const CommandLine& line, const char*& doing) {
  if (line.operands.size() != 1) return refuse_arguments(PROGRAM, "expected one problem file");
  LifelongOptions options;
  // Returns an empty string when the option is absent or good, and the reason otherwise. An absent
  // option leaves `into` untouched, so the default stays. The value is cast to the type of `into`
  // after the range check, so `highest` must fit that type or the cast would cut the number.
  const auto whole_option = [&](const char* name, uint64_t lowest, uint64_t highest, auto& into) -> std::string {
    const auto text = option_value(line, name);
    if (!text) return {};
    auto value = whole_number(name, *text, lowest, highest);
    if (auto* why = std::get_if<std::string>(&value)) return *why;
    into = static_cast<std::remove_reference_t<decltype(into)>>(std::get<uint64_t>(value));
    return {};
  };
  // These three do not go straight into the options: they are copied below only when given, since
  // the 0 they start with would otherwise replace a default. One is also converted from megabytes
  // on the way.
  uint64_t step_expansions = 0;
  uint64_t table_cells = 0;
  uint64_t table_megabytes = 0;
  // The whole list is evaluated, left to right, before the first pass of the loop. With several
  // bad values the one reported is therefore the first in this list, not the first on the command
  // line.
  for (const std::string& why :
       {whole_option("--steps", 0, uint64_t{1} << 40, options.steps), whole_option("--window", 1, 100, options.window),
        whole_option("--replan", 1, 100, options.replan_every),
        whole_option("--step-expansions", 1, uint64_t{1} << 50, step_expansions),
        whole_option("--robot-expansions", 1, uint64_t{1} << 30, options.per_robot_expansions),
        whole_option("--seed", 0, UINT64_MAX, options.seed),
        whole_option("--held-share", 0, uint64_t{1} << 20, options.held_share),
        whole_option("--appear-apart", 0, 64, options.appear_apart),
        whole_option("--raise-after", 0, uint64_t{1} << 30, options.raise_after),
        whole_option("--robots-per-cell", 0, 255, options.robots_per_cell),
        whole_option("--lane-turn-cost", 0, 255, options.lane_turn_cost),
        whole_option("--table-cells", 1, uint64_t{1} << 50, table_cells),
        whole_option("--table-memory", 1, uint64_t{1} << 30, table_megabytes)})
    if (!why.empty()) return refuse_arguments(PROGRAM, why);
  if (option_given(line, "--table-cells")) options.table_cells_per_step = table_cells;
  // Megabytes to bytes: 3 becomes 3 * 2^20 = 3145728. The highest value accepted, 2^30, becomes
  // 2^50, which still fits 64 bits.
  if (option_given(line, "--table-memory")) options.table_bytes = table_megabytes << 20;
  // A budget in expansions switches the clock off. This has to stand before the --step-time block:
  // that one sets the seconds again, so giving both options keeps both limits, whereas in the
  // reverse order the reset would discard the given time.
  if (option_given(line, "--step-expansions")) {
    options.step_expansions = step_expansions;
    options.step_seconds.reset();
  }
  if (const auto text = option_value(line, "--step-time")) {
    auto value = seconds_value("--step-time", *text);
    if (auto* why = std::get_if<std::string>(&value)) return refuse_arguments(PROGRAM, *why);
    options.step_seconds = std::get<double>(value);
  }
  // Without the option the planner set by LifelongOptions stays. The spelling must match exactly,
  // so "Window" is refused just like an unknown name.
  if (const auto planner = option_value(line, "--planner")) {
    if (*planner == "pibt") {
      options.planner = LifelongPlanner::Pibt;
    } else if (*planner == "window") {
      options.planner = LifelongPlanner::Window;
    } else if (*planner == "baseline") {
      options.planner = LifelongPlanner::Baseline;
    } else {
      return refuse_arguments(PROGRAM, "--planner is pibt, window or baseline, not " + quoted(*planner));
    }
  }
  if (const auto appear = option_value(line, "--appear")) {
    if (*appear != "arrival" && *appear != "assigned")
      return refuse_arguments(PROGRAM, "--appear is arrival or assigned, not " + quoted(*appear));
    options.appear_on_arrival = *appear == "arrival";
  }
  if (const auto share = option_value(line, "--package-share")) {
    // The parser for seconds serves here for a plain fraction, with the option's name passed in
    // for its message. The bounds of a share are checked separately below: 1 is accepted, 0 and
    // 1.5 are refused.
    auto value = seconds_value("--package-share", *share);
    if (auto* why = std::get_if<std::string>(&value)) return refuse_arguments(PROGRAM, *why);
    options.package_share = std::get<double>(value);
    if (*options.package_share <= 0 || *options.package_share > 1)
      return refuse_arguments(PROGRAM, "--package-share is above 0 and at most 1");
  }
  if (const auto ways = option_value(line, "--aisle-ways")) {
    if (*ways != "columns" && *ways != "all" && *ways != "free")
      return refuse_arguments(PROGRAM, "--aisle-ways is columns, all or free, not " + quoted(*ways));
    // The check above lets three words through, so the last branch can only stand for "free". A
    // new word has to be added in both places.
    options.aisle_ways = *ways == "columns" ? AisleWays::Columns : *ways == "all" ? AisleWays::All : AisleWays::Free;
  }
  if (const auto lanes = option_value(line, "--lanes")) {
    if (*lanes != "one-way" && *lanes != "free")
      return refuse_arguments(PROGRAM, "--lanes is one-way or free, not " + quoted(*lanes));
    options.one_way_lanes = *lanes == "one-way";
  }
  // Compares the final values, defaults included, so it has to follow the parsing of both options.
  // With the default --replan of 4, giving --window 3 alone is refused. The check applies
  // whichever planner is chosen.
  if (options.replan_every > options.window) return refuse_arguments(PROGRAM, "--replan is at most --window");

  doing = "reading the problem";
  // The operand exists, since run returned at its start unless there was exactly one.
  auto problem = read_competition_problem(line.operands[0]);
  if (auto* why = std::get_if<std::string>(&problem)) return unusable(*why);
  doing = "running the warehouse";
  const LifelongLog log = run_lifelong(std::get<CompetitionProblem>(problem), options);
  doing = "writing the log";
  if (const auto path = option_value(line, "-o")) {
    std::FILE* file = std::fopen(path->c_str(), "wb");
    const std::string text = log_document(log);
    if (!file) return unusable("cannot write " + *path);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // As in append_row, the close is tested first, so the file is closed whether or not the write
    // was complete.
    if (std::fclose(file) != 0 || !written) return unusable("cannot write " + *path);
  }
  const std::string planner = planner_name(options.planner);
  // Comes after the log, so a failure here leaves a log asked for with -o already complete on
  // disk.
  if (const auto path = option_value(line, "--stats"))
    if (!append_row(*path, lifelong_stats_row(base_name(line.operands[0]), planner, log)))
      return unusable("cannot write " + *path);
  // Reached only once the requested files are written, so the summary line also tells that the
  // outputs succeeded. It goes to standard error, and the counts are cast because %llu requires
  // exactly unsigned long long.
  if (!option_given(line, "--quiet")) {
    const TimeFigures times = time_figures(log.step_seconds);
    std::fprintf(stderr,
                 "%s: %s, %zu robots, %zu steps: %llu tasks finished, %llu skipped, %llu revealed; step seconds "
                 "median %.4f, p99 %.4f, max %.4f; %llu robot turns left waiting\n",
                 PROGRAM, planner.c_str(), log.robots, log.step_seconds.size(),
                 static_cast<unsigned long long>(log.finished), static_cast<unsigned long long>(log.skipped),
                 static_cast<unsigned long long>(log.revealed), times.median, times.p99, times.max,
                 static_cast<unsigned long long>(log.robots_left_waiting));
  }
  return 0;
}

// Turns the parser's result into one of three outcomes: a message, a wish for help or the parsed
// line. Help is decided here, before run counts the operands, so asking for it needs no problem
// file.
std::variant<CommandLine, HelpWanted, std::string> parse_arguments(const std::vector<std::string>& args) {
  auto parsed = parse_command_line(args, OPTIONS);
  if (auto* why = std::get_if<std::string>(&parsed)) return *why;
  if (std::get<CommandLine>(parsed).help) return HelpWanted{};
  return std::get<CommandLine>(parsed);
}

}  // namespace

// Hands the two steps to run_tool as functions: parse_arguments produces the CommandLine that run
// takes, and the result of run_tool is the exit status.
int main(int argc, char** argv) { return run_tool(argc, argv, PROGRAM, HELP, 0, parse_arguments, run); }
