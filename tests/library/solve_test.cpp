// The public interface against the executable: the same answer bytes on the
// examples and the small suite, every plan passing the checker, the reason
// given for each missing plan, and every refusal worded as the executable's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "pushplan/pushplan.h"
#include "support/process_runner.h"

namespace fs = std::filesystem;

namespace {

const fs::path SOURCE = PUSHPLAN_SOURCE_DIR;
// Must stay above LONG_SEARCH, which is built from it: constants of one file are initialised in
// the order they are written.
const fs::path SHARED = PUSHPLAN_SHARED_DIR;

std::vector<fs::path> problems_in(const fs::path& folder) {
  std::vector<fs::path> problems;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".json") problems.push_back(entry.path());
  // A directory is listed in no particular order; sorting makes runs and their failures come in
  // the same order each time.
  std::sort(problems.begin(), problems.end());
  return problems;
}

// For a refused document the failure is recorded with its description first, and then std::get
// throws, so a test never goes on with a missing problem.
pushplan::Problem read(const std::string& json) {
  auto read = pushplan::read_problem(json);
  if (auto* error = std::get_if<pushplan::Error>(&read)) ADD_FAILURE() << error->description;
  return std::get<pushplan::Problem>(read);
}

// For tests that expect an answer, with or without a plan. A refusal is recorded as a failure and
// then ends the test by the exception from std::get; tests that expect a refusal call solve
// themselves and use description.
pushplan::Answer solved(const pushplan::Problem& problem, const pushplan::SolveOptions& options = {}) {
  auto solved = pushplan::solve(problem, options);
  if (auto* error = std::get_if<pushplan::Error>(&solved)) ADD_FAILURE() << error->description;
  return std::get<pushplan::Answer>(solved);
}

std::string description(const std::variant<pushplan::Answer, pushplan::Error>& outcome) {
  const auto* error = std::get_if<pushplan::Error>(&outcome);
  // The fixed text lets an unexpected answer show up as an ordinary mismatch of strings instead of
  // an exception.
  return error ? error->description : "(an answer)";
}

// Solves every problem of the folder, compares the answer document with the
// expected output beside it, checks every plan and the reason of every null.
void expect_executables_answers(const fs::path& problems, const fs::path& outputs) {
  int plans = 0;
  for (const fs::path& path : problems_in(problems)) {
    const std::string name = path.stem().string();
    const pushplan::Problem problem = read(read_file(path.string()));
    const pushplan::Answer answer = solved(problem);
    // The expected file ends in a newline that the written answer does not have.
    EXPECT_EQ(pushplan::write_answer(answer) + "\n", read_file((outputs / (name + ".out")).string())) << name;
    // The plan is passed on even when it is missing, since the checker must give a verdict on that
    // too, not an error.
    auto verdict = pushplan::check_plan(problem, answer.plan);
    ASSERT_TRUE(std::holds_alternative<pushplan::Verdict>(verdict)) << name;
    const pushplan::Statistics& figures = answer.statistics;
    if (answer.plan) {
      ++plans;
      EXPECT_EQ(std::get<pushplan::Verdict>(verdict).kind, pushplan::VerdictKind::Valid)
          << name << ": " << std::get<pushplan::Verdict>(verdict).line;
      EXPECT_EQ(answer.reason, pushplan::NoPlanReason::None) << name;
    } else if (figures.lone_path_lengths && figures.nodes_examined >= 5000) {
      // Having no plan proves nothing once the search has used up its 5000 sets. With fewer
      // examined, or without a length for each robot alone, the answer must claim a proof, which
      // the branch below expects.
      EXPECT_EQ(answer.reason, pushplan::NoPlanReason::BudgetSpent) << name;
    } else {
      EXPECT_EQ(answer.reason, pushplan::NoPlanReason::ProvenImpossible) << name;
    }
    // Holds for answers with a plan as well, not just for the missing ones.
    EXPECT_FALSE(answer.explanation.empty()) << name;
  }
  // Without this, an empty folder or one where no problem has a plan would pass with no plan ever
  // checked.
  EXPECT_GT(plans, 0);
}

TEST(Solve, AnswersTheExamplesWithTheExecutablesBytes) {
  // Problems and outputs lie side by side here; problems_in takes only the .json files, so the
  // .out files are not read as problems.
  expect_executables_answers(SOURCE / "examples", SOURCE / "examples");
}

// A tree that spends its budget answers most of its planner questions from
// arrival layers, and says so beside the calls it still makes.
TEST(Solve, CountsTheAnswersReadFromArrivalLayers) {
  const pushplan::Problem problem =
      read(read_file((SHARED / "bench/suites/small/random-32-32-10-c10-10-6x6_r3_p100_s314.json").string()));
  const pushplan::Answer answer = solved(problem);
  // The default options are used, so this is the default budget spent in full. It shows that the
  // comparison below is made on a search that was cut off, not on one that ended early.
  EXPECT_EQ(answer.statistics.nodes_examined, 5000u);
  EXPECT_GT(answer.statistics.layered_answers, answer.statistics.planner_calls);
}

TEST(Solve, AnswersTheSmallSuiteWithTheExpectedBytes) {
  expect_executables_answers(SHARED / "bench/suites/small", SHARED / "bench/expected/small");
}

TEST(Solve, NamesTheRobotThatHasNoPathAlone) {
  // Robot 1's package sits in a corner, so it can never be pushed out.
  const pushplan::Answer answer = solved(read(R"({"grid":[[".",".","."],[".",".","."],[".",".","."]],
    "tasks":[{"robot":[2,0],"goal":[2,0]},{"robot":[1,1],"package":[0,0],"goal":[2,2]}]})"));
  EXPECT_FALSE(answer.plan);
  EXPECT_EQ(answer.reason, pushplan::NoPlanReason::ProvenImpossible);
  // Robot 0 already stands on its goal, so the sentence must pick out index 1 and not simply the
  // first robot.
  EXPECT_EQ(answer.explanation, "impossible, robot 1: its package can never reach its goal");
  EXPECT_EQ(pushplan::reason_name(answer.reason), "proven impossible");
}

TEST(Solve, BothSolversNameAPackageThatOthersBlockForGood) {
  // Either package alone slides over a gap in the wall and is pushed up from
  // there; side by side against the wall neither moves.
  std::string grid;
  // Turns each row of characters into a JSON array of one-character strings. A comma goes before
  // each cell except the one right after the opening bracket, so "#." becomes ["#","."].
  for (const std::string row : {".......", ".......", ".......", "#.###.#", "......."}) {
    grid += grid.empty() ? "[" : ",[";
    for (const char cell : row) grid += std::string(grid.back() == '[' ? "" : ",") + "\"" + cell + "\"";
    grid += "]";
  }
  // The packages lie on (2,2) and (2,3), above the walls (3,2) and (3,3). Pushing either up needs
  // a robot standing in the wall, and pushing it down runs into the wall. Pushing (2,2) east runs
  // into (2,3), and pushing it west needs a robot on (2,3); the other package is held in the same
  // way.
  const pushplan::Problem problem = read(R"({"grid":[)" + grid + R"(],
    "tasks":[{"robot":[0,0],"package":[2,2],"goal":[0,2]},{"robot":[0,6],"package":[2,3],"goal":[0,3]}]})");
  // The sentence is expected word for word from both, so a change to the wording in one solver
  // must be made in the other too.
  for (const pushplan::Solver solver : {pushplan::Solver::Exact, pushplan::Solver::Fleet}) {
    pushplan::SolveOptions options;
    options.solver = solver;
    const pushplan::Answer answer = solved(problem, options);
    EXPECT_FALSE(answer.plan);
    EXPECT_EQ(answer.reason, pushplan::NoPlanReason::ProvenImpossible);
    EXPECT_EQ(answer.explanation,
              "impossible, robot 0: its package can never move, boxed in by walls and packages that block each "
              "other for good");
  }
}

TEST(Solve, PlansNoRobotsWithoutLookingAtTheGrid) {
  const pushplan::Answer answer = solved(read(R"({"grid":[],"tasks":[]})"));
  // An empty plan is still a plan: it is written as an empty object, where a missing plan would be
  // null. The same empty grid with a task on it is refused, as the documents test below shows.
  ASSERT_TRUE(answer.plan);
  EXPECT_TRUE(answer.plan->empty());
  EXPECT_EQ(pushplan::write_answer(answer), R"({"results":{}})");
}

TEST(Solve, GivesTheSameAnswerOnABitmapAsOnItsRows) {
  const pushplan::Problem rows = read(read_file((SOURCE / "examples/crossing.json").string()));
  // Copied whole, so both problems have the same tasks and differ in the grid alone.
  pushplan::Problem bitmap = rows;
  const auto& grid = std::get<pushplan::GridRows>(rows.grid);
  // The width is taken from the first row, so the example must have at least one row, and all of
  // them of equal length. The flags are then added row by row, the order in which a bitmap is
  // read.
  pushplan::BlockedBitmap flags{
      .height = static_cast<int32_t>(grid.size()), .width = static_cast<int32_t>(grid[0].size()), .blocked = {}};
  for (const auto& row : grid)
    for (const std::string& cell : row) flags.blocked.push_back(cell == "#" ? 1 : 0);
  bitmap.grid = flags;
  EXPECT_EQ(pushplan::write_answer(solved(bitmap)), pushplan::write_answer(solved(rows)));
}

// Every refused document: the library's description is the executable's diagnostic after "pushplan: ".
TEST(Solve, RefusesDocumentsWithTheExecutablesDescription) {
  // In order: a byte that is not UTF-8, no tasks, a robot with a single coordinate, rows of
  // unequal length, a task on a grid without rows, and a goal that is a string in the form that
  // has arrays in place of named keys.
  const std::string documents[] = {
      "\xff{}",
      R"({"grid":[[".","."]]})",
      R"({"grid":[[".","."]],"tasks":[{"robot":[0],"goal":[0,1]}]})",
      R"({"grid":[[".","."],["."]],"tasks":[{"robot":[0,0],"goal":[0,1]}]})",
      R"({"grid":[],"tasks":[{"robot":[0,0],"goal":[0,1]}]})",
      R"([[["."]],[{"robot":[0,0],"goal":"x"}]])",
  };
  for (const std::string& document : documents) {
    ProcessOptions options;
    options.input = document;
    const ProcessResult run = run_child(PUSHPLAN_BIN, options);
    ASSERT_EQ(run.exit_status, 101) << document;
    auto read = pushplan::read_problem(document);
    ASSERT_TRUE(std::holds_alternative<pushplan::Error>(read)) << document;
    // The whole of the error output is compared, so the executable may print nothing beside this
    // one line.
    EXPECT_EQ("pushplan: " + std::get<pushplan::Error>(read).description + "\n", run.err) << document;
  }
}

TEST(Solve, RefusesBitmapsOfTheWrongShape) {
  struct Case {
    int32_t height;
    int32_t width;
    size_t flags;
    std::string description;
  };
  // The second case has the right number of flags, 0 x 3 = 0, so it is the task that gets it
  // refused. In the last, 6 * 40000 * 40000 is 9600000000, past the limit. It holds no flags at
  // all, so the size must be refused before the flags are counted, and the test need not allocate
  // 1.6 billion of them.
  const Case cases[] = {
      {2, 2, 3, "the bitmap holds 3 flags, but a grid of 2 x 2 cells needs 4"},
      {0, 3, 0, "the grid has no rows, but there are tasks to plan on it"},
      {-1, 3, 0, "the bitmap is -1 x 3 cells, but a grid's height and width are never negative"},
      {40000, 40000, 0,
       "the grid of 40000 x 40000 cells is too large: the push horizon 6*H*W exceeds 2147483647 time steps"},
  };
  for (const Case& c : cases) {
    pushplan::Problem problem;
    problem.grid = pushplan::BlockedBitmap{c.height, c.width, std::vector<uint8_t>(c.flags)};
    // The robot already stands on its goal and has no package, so nothing but the grid gives a
    // reason to refuse.
    problem.tasks.push_back({{0, 0}, std::nullopt, {0, 0}});
    EXPECT_EQ(description(pushplan::solve(problem)), c.description);
  }
}

TEST(Solve, RefusesBadTimeLimitsAndProgressIntervals) {
  const pushplan::Problem problem = read(read_file((SOURCE / "examples/crossing.json").string()));
  for (const pushplan::Solver solver : {pushplan::Solver::Exact, pushplan::Solver::Fleet})
    for (const double limit : {-1.0, 0.0})
      EXPECT_EQ(description(pushplan::solve(problem, {solver, 5000, limit, 0})),
                "the time limit must be a positive number of seconds");
  // One value below the range, one above it, and NaN. NaN compares false with both ends, so a
  // check that only asks whether the value is too small or too large would let it through.
  for (const double every : {-0.5, 2e6, std::numeric_limits<double>::quiet_NaN()}) {
    pushplan::SolveOptions options;
    options.progress_every = every;
    EXPECT_EQ(description(pushplan::solve(problem, options)),
              "the progress interval must be a number of seconds from 0 to 1000000");
  }
  // The exact solver draws no random numbers: any seed gives the executable's answer.
  EXPECT_EQ(pushplan::write_answer(solved(problem, {pushplan::Solver::Exact, 5000, std::nullopt, 7})) + "\n",
            read_file((SOURCE / "examples/crossing.out").string()));
}

// The fleet solver plans every shipped example that has a plan, validly by
// the plan check, the same for the same seed; the package in its corner is
// proven impossible.
TEST(Solve, FleetSolverPlansTheExamplesValidly) {
  for (const char* name : {"corridor-push", "crossing", "step-aside"}) {
    // Adds the example's name to every failure inside the loop, also to those raised in helpers
    // that do not know it.
    SCOPED_TRACE(name);
    const pushplan::Problem problem = read(read_file((SOURCE / "examples" / (std::string(name) + ".json")).string()));
    // The members are, in order, the solver, the budget, the time limit in seconds and the seed.
    // The same options serve both runs below, as the answer repeats only for an equal seed.
    const pushplan::SolveOptions options{pushplan::Solver::Fleet, 5000, 10.0, 3};
    const pushplan::Answer answer = solved(problem, options);
    ASSERT_TRUE(answer.plan) << answer.explanation;
    const auto verdict = pushplan::check_plan(problem, answer.plan);
    ASSERT_TRUE(std::holds_alternative<pushplan::Verdict>(verdict));
    EXPECT_EQ(std::get<pushplan::Verdict>(verdict).kind, pushplan::VerdictKind::Valid);
    EXPECT_EQ(pushplan::write_answer(solved(problem, options)), pushplan::write_answer(answer));
  }
  const pushplan::Answer cornered =
      solved(read(read_file((SOURCE / "examples/no-plan.json").string())), {pushplan::Solver::Fleet, 5000, 10.0, 0});
  EXPECT_FALSE(cornered.plan);
  EXPECT_EQ(cornered.reason, pushplan::NoPlanReason::ProvenImpossible) << cornered.explanation;
}

// A search that needs more than a few constraint sets, to be cut short.
const fs::path LONG_SEARCH = SHARED / "bench/suites/medium/room-32-32-4_r20_p60_s415.json";

TEST(Solve, StopsAtTheNodeBudget) {
  // The empty braces leave the time limit unset, so only the budget of 10 can cut this search
  // short.
  const pushplan::Answer answer = solved(read(read_file(LONG_SEARCH.string())), {pushplan::Solver::Exact, 10, {}, 0});
  EXPECT_FALSE(answer.plan);
  EXPECT_EQ(answer.reason, pushplan::NoPlanReason::BudgetSpent);
  EXPECT_EQ(answer.statistics.nodes_examined, 10u);
}

TEST(Solve, StopsAtTheTimeLimit) {
  const pushplan::Answer answer =
      solved(read(read_file(LONG_SEARCH.string())), {pushplan::Solver::Exact, UINT64_MAX, 0.01, 0});
  EXPECT_FALSE(answer.plan);
  EXPECT_EQ(answer.reason, pushplan::NoPlanReason::TimeLimit);
}

TEST(Solve, ReportsTheExactSearchsProgress) {
  std::vector<pushplan::Progress> reports;
  pushplan::SolveOptions options;
  options.budget = 10;
  // The callback keeps a copy of each report in a vector it holds by reference, so the vector must
  // outlive the call to solve.
  options.progress = [&reports](const pushplan::Progress& now) { reports.push_back(now); };
  // Zero means no waiting between reports, which is what makes their number below exact; with a
  // longer interval it would depend on the speed of the machine.
  options.progress_every = 0;
  const pushplan::Problem problem = read(read_file(LONG_SEARCH.string()));
  const pushplan::Answer answer = solved(problem, options);
  EXPECT_EQ(answer.reason, pushplan::NoPlanReason::BudgetSpent);
  // Reports come with every set examined, the first with the root, whose
  // paths are every robot's alone.
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports[0].attempts, 1u);
  EXPECT_EQ(reports[0].robots, problem.tasks.size());
  // At the root no constraint has lengthened a path yet, so the lowest total is the sum that the
  // final statistics give for the robots alone.
  EXPECT_EQ(reports[0].lowest_path_lengths, answer.statistics.lone_path_lengths);
  // Empty because no plan has been found by then.
  EXPECT_FALSE(reports[0].best_path_lengths);
  // One for each of the 10 sets that the budget allows, with no extra report at the end.
  EXPECT_EQ(reports.size(), 10u);
}

}  // namespace
