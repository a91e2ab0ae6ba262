// pushplan-solve as users run it: the exact solver's documents are
// pushplan's bytes, the fleet solver's plans pass the validator, and the
// exit statuses, the no-plan line, the argument errors and the statistics
// file are as documented.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "checker/plan_check.h"
#include "checker/plan_reader.h"
#include "checker/problem.h"
#include "support/process_runner.h"
#include "support/suite_problems.h"

namespace fs = std::filesystem;

namespace {

// Starts pushplan-solve as a child process and judges what it prints, writes and returns. Exact
// documents are compared byte for byte with those of the pushplan program. Fleet plans go to the
// Python validator or, where a test needs their cost, to the checker called in this process. Tests
// that need files first make a Scratch folder, which goes away when they end. Statistics and
// progress files are read back as text by column position, so a change in column order fails here
// too.
const fs::path SHARED = PUSHPLAN_SHARED_DIR;
const std::string SOLVE = std::string(PUSHPLAN_TOOLS_DIR) + "/pushplan-solve";

// The input is empty by default, which suits runs that take their problem with -i or only ask for
// help.
ProcessResult solve(const std::vector<std::string>& arguments, const std::string& input = "") {
  ProcessOptions options;
  options.arguments = arguments;
  options.input = input;
  return run_child(SOLVE, options);
}

// The destructor removes the folder with all it holds, also when a failed ASSERT returns from the
// test early. The name depends on the process number alone, so two of these alive at once in one
// process would share a folder, and the first to end would delete it under the other.
struct Scratch {
  fs::path folder = fs::temp_directory_path() / ("pushplan-solve-test-" + std::to_string(::getpid()));
  Scratch() { fs::create_directories(folder); }
  ~Scratch() { fs::remove_all(folder); }
};

// The validator's exit status and message for a plan document.
ProcessResult validate(const fs::path& problem, const std::string& plan, const fs::path& folder) {
  // The plan is named after the problem, so x.json gives x.out, and a later plan for the same
  // problem replaces the earlier one.
  const fs::path plan_file = folder / (problem.stem().string() + ".out");
  // The unnamed stream closes at the end of this statement, so the plan is written out before the
  // validator starts.
  std::ofstream(plan_file, std::ios::binary) << plan;
  ProcessOptions validator;
  validator.arguments = {(SHARED / "bench/tools/validate_plan.py").string(), problem.string(), plan_file.string()};
  return run_child(PYTHON3, validator);
}

TEST(SolveProcess, ExactSolverWritesPushplansBytesOnTheSuites) {
  for (const std::string suite : {"small", "medium", "large", "stress"}) {
    for (const auto& problem : suite_problems(suite)) {
      ProcessOptions options;
      // Both programs get these same bytes on standard input, so a difference in output comes from
      // the programs.
      options.input = read_file(problem.string());
      const ProcessResult pushplan = run_child(PUSHPLAN_BIN, options);
      const ProcessResult exact = solve({"--solver", "exact", "--quiet"}, options.input);
      EXPECT_EQ(exact.out, pushplan.out) << problem;
      // The expected status is taken from pushplan's own document: 1 when its results are null,
      // otherwise 0.
      EXPECT_EQ(exact.exit_status, pushplan.out.starts_with("{\"results\":null}") ? 1 : 0) << problem;
      // This run names no solver and reads from a file, so it also holds the default solver and -i
      // to the same bytes.
      const ProcessResult from_file = solve({"-i", problem.string()});
      EXPECT_EQ(from_file.out, pushplan.out) << problem;
    }
  }
}

// Each run either gives a plan, which the validator must accept, or the null document with a
// single line saying why. Both ends are allowed for any problem, and the count of plans at the end
// keeps the test from passing on refusals alone.
TEST(SolveProcess, FleetPlansOnTheSmallAndStressSuitesPassTheValidator) {
  Scratch scratch;
  int plans = 0;
  for (const std::string suite : {"small", "stress"}) {
    for (const auto& problem : suite_problems(suite)) {
      // A budget of orders, not a time limit, ends each run, so that a busy machine plans the same.
      const ProcessResult result =
          solve({"-i", problem.string(), "--solver", "fleet", "--budget", "50", "--time-limit", "100000"});
      // Any other status means the run broke down, and its output could be judged neither as a
      // plan nor as a refusal.
      ASSERT_TRUE(result.exit_status == 0 || result.exit_status == 1) << problem << result.err;
      if (result.exit_status == 1) {
        EXPECT_EQ(result.out, "{\"results\":null}\n") << problem;
        EXPECT_TRUE(result.err.starts_with("pushplan-solve: no plan: ")) << result.err;
        // One newline in the whole error text means the reason is the only line printed.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        continue;
      }
      ++plans;
      const ProcessResult verdict = validate(problem, result.out, scratch.folder);
      EXPECT_EQ(verdict.exit_status, 0) << problem << ": " << verdict.out << verdict.err;
    }
  }
  // Without this floor, a solver that answered no plan to every problem would pass.
  EXPECT_GT(plans, 40);
}

// Looks only at the stress problems whose file name contains _u1_ and wants the refusal to say
// that the problem is impossible and go on to a robot, not merely that a budget or time limit ran
// out.
TEST(SolveProcess, ProvablyStuckPackagesAreNamed) {
  for (const auto& problem : suite_problems("stress")) {
    if (problem.stem().string().find("_u1_") == std::string::npos) continue;
    const ProcessResult result = solve({"-i", problem.string(), "--solver", "fleet"});
    EXPECT_EQ(result.exit_status, 1) << problem;
    EXPECT_TRUE(result.err.starts_with("pushplan-solve: no plan: impossible, robot ")) << problem << result.err;
  }
}

TEST(SolveProcess, ExitStatusesTellPlanNoPlanBadInputAndBadArguments) {
  // The package lies in the corner (0, 0). To push it right to (0, 1) the robot would have to
  // stand at column -1, and to push it down, at row -1, so it can never move although every cell
  // is open.
  const std::string corner = R"({"grid":[[".","."],[".","."]],"tasks":[{"robot":[1,1],"package":[0,0],"goal":[0,1]}]})";
  // The smallest solvable push: from (0, 0) the robot steps right once and moves the package from
  // (0, 1) to its goal (0, 2).
  const std::string easy = R"({"grid":[[".",".","."]],"tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,2]}]})";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    int status;
    std::string err;
  };
  // Status 0 is a plan, 1 no plan, 2 refused arguments and 3 a problem that cannot be read. The
  // status 2 cases all carry the solvable problem, so the refusal can come only from the
  // arguments. Both spellings of a value, --solver fleet and --solver=fleet, appear.
  const Case cases[] = {
      {"plan", {}, easy, 0, ""},
      {"fleet plan", {"--solver=fleet"}, easy, 0, ""},
      {"no plan, exact",
       {},
       corner,
       1,
       "pushplan-solve: no plan: impossible, robot 0: its package can never reach its goal\n"},
      {"no plan, fleet",
       {"--solver", "fleet"},
       corner,
       1,
       "pushplan-solve: no plan: impossible, robot 0: its package can never reach its goal\n"},
      {"budget spent",
       {"--budget", "1"},
       R"({"grid":[[".",".","."]],"tasks":[{"robot":[0,0],"goal":[0,0]},
          {"robot":[0,2],"package":[0,1],"goal":[0,0]}]})",
       1,
       "pushplan-solve: no plan: the node budget of 1 was spent\n"},
      {"bad input", {}, "{", 3, "pushplan-solve: Error(\"EOF while parsing an object\", line: 1, column: 1)\n"},
      {"unknown option", {"--fast"}, easy, 2, "pushplan-solve: unknown option '--fast' (see pushplan-solve --help)\n"},
      {"unknown solver",
       {"--solver", "quick"},
       easy,
       2,
       "pushplan-solve: unknown solver 'quick': use exact, fleet or optimal (see pushplan-solve --help)\n"},
      {"suboptimality of another solver",
       {"--solver", "fleet", "--suboptimality", "1.5"},
       easy,
       2,
       "pushplan-solve: --suboptimality applies to the optimal solver only: give --solver optimal (see pushplan-solve "
       "--help)\n"},
      {"suboptimality below 1",
       {"--solver", "optimal", "--suboptimality", "0.5"},
       easy,
       2,
       "pushplan-solve: --suboptimality needs a number from 1 to 1000000, not '0.5' (see pushplan-solve --help)\n"},
      {"missing value", {"--seed"}, easy, 2, "pushplan-solve: --seed needs a value (see pushplan-solve --help)\n"},
      {"negative seed",
       {"--solver=fleet", "--seed=-1"},
       easy,
       2,
       "pushplan-solve: --seed needs a whole number from 0 to 18446744073709551615, not '-1' (see pushplan-solve "
       "--help)\n"},
      {"seed without fleet",
       {"--seed", "3"},
       easy,
       2,
       "pushplan-solve: --seed applies to the fleet solver only: give --solver fleet (see pushplan-solve --help)\n"},
      {"repeated option",
       {"--budget", "1", "--budget=2"},
       easy,
       2,
       "pushplan-solve: --budget is given twice; give each option once (see pushplan-solve --help)\n"},
      {"operand",
       {"problem.json"},
       easy,
       2,
       "pushplan-solve: unexpected argument 'problem.json': the problem is read with -i FILE (see pushplan-solve "
       "--help)\n"},
      {"bad time limit",
       {"--time-limit", "-1"},
       easy,
       2,
       "pushplan-solve: --time-limit needs a number of seconds above 0, not '-1' (see pushplan-solve --help)\n"},
      {"zero budget",
       {"--budget", "0"},
       easy,
       2,
       "pushplan-solve: --budget needs a whole number of nodes from 1 to 4294967295, not '0' (see pushplan-solve "
       "--help)\n"},
      {"improve without fleet",
       {"--improve"},
       easy,
       2,
       "pushplan-solve: --improve applies to the fleet solver only: give --solver fleet (see pushplan-solve "
       "--help)\n"},
      {"iterations without improve",
       {"--solver", "fleet", "--iterations", "5"},
       easy,
       2,
       "pushplan-solve: --iterations goes with --improve (see pushplan-solve --help)\n"},
      {"missing input file",
       {"-i", "/nonexistent/problem.json"},
       "",
       3,
       "pushplan-solve: cannot read /nonexistent/problem.json: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = solve(c.arguments, c.input);
    EXPECT_EQ(result.exit_status, c.status) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    // Refused arguments and unreadable problems must print nothing on standard output, whereas a
    // run that finds no plan still prints a document, so a reader of that stream can tell the two
    // apart.
    if (c.status >= 2) {
      EXPECT_EQ(result.out, "") << c.name;
    } else if (c.status == 1) {
      EXPECT_EQ(result.out, "{\"results\":null}\n") << c.name;
    }
  }
  // Help stands outside the table because only the start of its text is fixed.
  const ProcessResult help = solve({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: pushplan-solve")) << help.out;
}

// Runs one problem twice with the same seed and statistics file, printing the first answer and
// sending the second to a file with -o. One comparison of the two thus covers both the
// repeatability of the seed and the two ways of giving the answer.
TEST(SolveProcess, SameSeedSameBytesAndTheStatisticsRowIsAppended) {
  Scratch scratch;
  const fs::path problem = SHARED / "bench/suites/fleet/warehouse-10-20-10-2-1_r50_p80_s809.json";
  const fs::path stats = scratch.folder / "stats.csv";
  const fs::path answer = scratch.folder / "answer.json";
  const ProcessResult first =
      solve({"-i", problem.string(), "--solver", "fleet", "--seed", "7", "--stats", stats.string()});
  const ProcessResult second = solve(
      {"-i", problem.string(), "--solver", "fleet", "--seed", "7", "--stats", stats.string(), "-o", answer.string()});
  ASSERT_EQ(first.exit_status, 0) << first.err;
  ASSERT_EQ(second.exit_status, 0) << second.err;
  // With -o the answer goes to the file alone.
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(read_file(answer.string()), first.out);
  EXPECT_EQ(validate(problem, first.out, scratch.folder).exit_status, 0);

  const std::string rows = read_file(stats.string());
  const std::string header =
      "instance,solver,robots,outcome,reason,wall_seconds,peak_memory_mib,nodes,expansions,sum_of_costs,"
      "sum_of_path_lengths,makespan,lower_bound,expected,first_sum_of_costs,best_seconds,neighbourhoods,accepted,"
      "lower_bound_pairs\n";
  ASSERT_TRUE(rows.starts_with(header)) << rows;
  // Three newlines are one header and two rows, one for each run.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 3) << rows;
  // The search starts at 1 to pass over the header at position 0; a second one further on would
  // mean the later run had written it again.
  EXPECT_EQ(rows.find(header, 1), std::string::npos) << rows;
  // Cuts out the first row with its newline. The two commas after plan in the check below are an
  // empty reason column.
  const std::string row = rows.substr(header.size(), rows.find('\n', header.size()) - header.size() + 1);
  EXPECT_TRUE(row.starts_with(problem.stem().string() + ",fleet,50,plan,,")) << row;
}

// The checker's summary of a plan document, or a failure naming what is wrong with it.
testing::AssertionResult checked(const fs::path& problem_file, const std::string& document, PlanSummary& summary) {
  const auto problem = load_problem(read_file(problem_file.string()));
  const auto plan = read_plan(document);
  // The order of these tests matters: std::get on the plan comes last because it throws if the
  // document could not be read. The results must also be present, since they are dereferenced
  // below.
  if (!std::holds_alternative<Problem>(problem) || !std::holds_alternative<Output>(plan) ||
      !std::get<Output>(plan).results)
    return testing::AssertionFailure() << "no plan to check: " << document.substr(0, 80);
  const auto verdict = check_plan(std::get<Problem>(problem), *std::get<Output>(plan).results);
  // The verdict is either a text saying what is wrong or a summary. The caller's summary is set
  // only on success, so callers must assert the result before using it.
  if (const auto* why = std::get_if<std::string>(&verdict)) return testing::AssertionFailure() << *why;
  summary = std::get<PlanSummary>(verdict);
  return testing::AssertionSuccess();
}

// A run with a budget of one order gives the first plan as a baseline, and two improving runs with
// equal settings follow. Each improved plan must pass the checker and cost no more than the
// baseline, and its statistics row and progress file must agree with the costs the checker found.
TEST(SolveProcess, ImprovingKeepsAPlanNoDearerThanTheFirstAndRepeatsForItsIterations) {
  const fs::path problem = SHARED / "bench/suites/fleet/random-32-32-10_r40_p80_s800.json";
  Scratch scratch;
  // A separator at the very end adds no empty part: "a,b," gives two parts, and a text ending in a
  // newline gives no blank last line.
  const auto split = [](const std::string& text, char at) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, at);) parts.push_back(part);
    return parts;
  };
  // Budgets, of orders and of groups, not the clock, end the runs, so that a busy machine gives the same plans.
  const ProcessResult first =
      solve({"-i", problem.string(), "--solver", "fleet", "--budget", "1", "--time-limit", "100000"});
  ASSERT_EQ(first.exit_status, 0) << first.err;
  PlanSummary plain;
  ASSERT_TRUE(checked(problem, first.out, plain));
  std::string answers[2];
  for (std::string& answer : answers) {
    const fs::path stats = scratch.folder / "stats.csv", progress = scratch.folder / "progress.csv";
    // Rows are appended, so without this the second pass would find three lines instead of two.
    fs::remove(stats);
    const ProcessResult improved =
        solve({"-i", problem.string(), "--solver", "fleet", "--improve", "--iterations", "60", "--seed", "3",
               "--time-limit", "100000", "--stats", stats.string(), "--progress-file", progress.string()});
    ASSERT_EQ(improved.exit_status, 0) << improved.err;
    PlanSummary better;
    ASSERT_TRUE(checked(problem, improved.out, better));
    EXPECT_LE(better.sum_of_costs, plain.sum_of_costs);
    answer = improved.out;
    // The row's last columns: the first plan's cost, the time of the best, the groups tried and kept, and
    // the pairs' bound, between the simple bound and the plan.
    const std::vector<std::string> lines = split(read_file(stats.string()), '\n');
    ASSERT_EQ(lines.size(), 2u);
    // The added comma keeps an empty last column: a row ending in "5," would otherwise lose it and
    // give 18 fields instead of 19.
    const std::vector<std::string> fields = split(lines[1] + ",", ',');
    ASSERT_EQ(fields.size(), 19u) << lines[1];
    // The baseline was given no seed and this run uses 3, so the equality also needs the first
    // plan not to depend on the seed.
    EXPECT_EQ(fields[14], std::to_string(plain.sum_of_costs)) << lines[1];
    EXPECT_FALSE(fields[15].empty()) << lines[1];
    EXPECT_EQ(fields[16], "60") << lines[1];
    EXPECT_LE(std::stoull(fields[17]), 60u) << lines[1];
    // Column 18 is the pairs' bound and column 12 the simple one. std::stoull throws on an empty
    // field, so a missing bound fails the test as well.
    EXPECT_GE(std::stoull(fields[18]), std::stoull(fields[12])) << lines[1];
    EXPECT_LE(std::stoull(fields[18]), better.sum_of_costs) << lines[1];
    // The progress file starts at the first plan, after no groups, and ends at the answer's cost.
    const std::vector<std::string> curve = split(read_file(progress.string()), '\n');
    ASSERT_GE(curve.size(), 2u);
    EXPECT_EQ(curve[0], "seconds,iteration,best_sum_of_costs");
    // If improving found nothing better, the curve may hold a single point, and start and end are
    // then the same line.
    const std::vector<std::string> start = split(curve[1], ','), end = split(curve.back(), ',');
    ASSERT_EQ(start.size(), 3u);
    ASSERT_EQ(end.size(), 3u);
    EXPECT_EQ(start[1] + "," + start[2], "0," + std::to_string(plain.sum_of_costs));
    EXPECT_EQ(end[2], std::to_string(better.sum_of_costs));
  }
  // The documents are compared whole, so two different plans of equal cost would still fail.
  EXPECT_EQ(answers[0], answers[1]);
}

TEST(SolveProcess, ATimeLimitStopsAHardRun) {
  // Waiting for a plan the exact solver would look for far longer than the limit.
  const fs::path problem = SHARED / "bench/suites/fleet/warehouse-10-20-10-2-1_r400_p80_s812.json";
  // The budget is just under the largest one accepted, 4294967295, so that the half second runs
  // out first. No solver is named, which leaves the exact one.
  const ProcessResult result = solve({"-i", problem.string(), "--budget", "4000000000", "--time-limit", "0.5"});
  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_EQ(result.err, "pushplan-solve: no plan: the time limit was reached\n");
}

}  // namespace
