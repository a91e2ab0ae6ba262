// pushplan_bench, run as the built executable: every argument or folder it
// cannot use is refused in one line with exit 2, an answer larger than a pipe
// holds arrives whole, a child past its time limit is stopped and reported as
// a timeout, and the csv file holds one row per instance in the order of the
// instances, whatever order the children end in.
#include <filesystem>
#include <sstream>

#include "model/text.h"
#include "tools/tool_fixture.h"

namespace {

const std::string BENCH = std::string(PUSHPLAN_TOOLS_DIR) + "/pushplan_bench";
const std::string CSV_HEADER =
    "instance,solver,robots,outcome,reason,wall_seconds,peak_memory_mib,nodes,expansions,sum_of_costs,"
    "sum_of_path_lengths,makespan,lower_bound,expected,first_sum_of_costs,best_seconds,neighbourhoods,accepted,"
    "lower_bound_pairs";

ProcessResult run_bench(const std::vector<std::string>& arguments) {
  ProcessOptions options;
  options.arguments = arguments;
  return run_child(BENCH, options);
}

ProcessResult run_planner(const std::string& problem) {
  ProcessOptions options;
  options.input = problem;
  return run_child(PUSHPLAN_BIN, options);
}

// `"grid":[...]` of a size x size map with every cell free.
std::string open_grid(int size) {
  std::string grid = "\"grid\":[";
  for (int row = 0; row < size; ++row) {
    grid += row == 0 ? "[" : ",[";
    for (int column = 0; column < size; ++column) grid += column == 0 ? "\".\"" : ",\".\"";
    grid += "]";
  }
  return grid + "]";
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fields of one csv line; the reason is the only field that may be quoted.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

enum Column {
  INSTANCE,
  SOLVER,
  ROBOTS,
  OUTCOME,
  REASON,
  WALL,
  PEAK,
  NODES,
  EXPANSIONS,
  SOC,
  PATH_LENGTHS,
  MAKESPAN,
  BOUND,
  EXPECTED,
  FIRST_SOC,
  BEST_SECONDS,
  NEIGHBOURHOODS,
  ACCEPTED,
  PAIRS_BOUND,
  COLUMNS
};

// The csv rows after the header, each split into its fields.
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  const std::vector<std::string> lines = lines_of(text);
  EXPECT_FALSE(lines.empty());
  if (lines.empty()) return {};
  EXPECT_EQ(lines[0], CSV_HEADER);
  std::vector<std::vector<std::string>> rows;
  for (size_t k = 1; k < lines.size(); ++k) {
    rows.push_back(fields_of(lines[k]));
    EXPECT_EQ(rows.back().size(), size_t{COLUMNS}) << lines[k];
    rows.back().resize(COLUMNS);
  }
  return rows;
}

std::string example(const std::string& name) {
  return read_file((std::filesystem::path(PUSHPLAN_SOURCE_DIR) / "examples" / name).string());
}

class Bench : public ToolTest {
 protected:
  // A suite folder of the scratch area with the given problems, and its expected folder beside it.
  std::string suite(const std::vector<std::pair<std::string, std::string>>& problems) {
    std::filesystem::create_directories(path("suites/s"));
    std::filesystem::create_directories(path("expected/s"));
    for (const auto& [name, text] : problems) write("suites/s/" + name + ".json", text);
    return path("suites/s");
  }
};

TEST_F(Bench, RefusesWhatItCannotUseInOneLine) {
  const std::string folder = suite({{"a", example("corridor-push.json")}});
  const std::string file = write("plain.txt", "not a folder");
  const std::string see = " (see pushplan_bench --help)\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case cases[] = {
      {{}, "pushplan_bench: expected a suite folder" + see},
      {{folder, "--frobnicate"}, "pushplan_bench: unknown option '--frobnicate'" + see},
      {{folder, "-j"}, "pushplan_bench: unknown option '-j'" + see},
      {{folder, folder}, "pushplan_bench: expected one suite folder, found a second: '" + folder + "'" + see},
      {{folder, "--timeout"}, "pushplan_bench: --timeout needs a value" + see},
      {{folder, "--csv", ""}, "pushplan_bench: --csv needs a value, not an empty one" + see},
      {{folder, "--timeout", "abc"},
       "pushplan_bench: --timeout needs a number of seconds above 0 and at most 1000000, not 'abc'" + see},
      {{folder, "--timeout", "-1"},
       "pushplan_bench: --timeout needs a number of seconds above 0 and at most 1000000, not '-1'" + see},
      {{folder, "--timeout", "0"},
       "pushplan_bench: --timeout needs a number of seconds above 0 and at most 1000000, not '0'" + see},
      {{folder, "--timeout", "1e7"},
       "pushplan_bench: --timeout needs a number of seconds above 0 and at most 1000000, not '1e7'" + see},
      {{folder, "--jobs", "0"}, "pushplan_bench: --jobs needs a whole number from 1 to 256, not '0'" + see},
      {{folder, "--jobs", "two"}, "pushplan_bench: --jobs needs a whole number from 1 to 256, not 'two'" + see},
      {{folder, "--jobs", "2", "--jobs", "2"}, "pushplan_bench: --jobs is given twice; give each option once" + see},
      {{folder, "--solver", "greedy"}, "pushplan_bench: unknown solver 'greedy': use exact or fleet" + see},
      {{folder, "--jobs=0"}, "pushplan_bench: --jobs needs a whole number from 1 to 256, not '0'" + see},
      {{path("missing")},
       "pushplan_bench: cannot open the suite folder " + path("missing") + ": No such file or directory\n"},
      {{file}, "pushplan_bench: the suite folder " + file + " is not a folder\n"},
      {{folder, "--expected", path("none")},
       "pushplan_bench: cannot open the expected folder " + path("none") + ": No such file or directory\n"},
      {{folder, "--expected", file}, "pushplan_bench: the expected folder " + file + " is not a folder\n"},
      {{folder, "--csv", path("missing/rows.csv")},
       "pushplan_bench: cannot create " + path("missing/rows.csv") + ": No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = run_bench(c.arguments);
    EXPECT_EQ(result.exit_status, 2) << c.err;
    EXPECT_EQ(result.out, "") << c.err;
    EXPECT_EQ(result.err, c.err);
  }
  for (const char* help : {"--help", "-h"}) {
    const ProcessResult result = run_bench({folder, help});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_TRUE(result.out.starts_with("usage: pushplan_bench SUITE_DIR ")) << result.out;
    EXPECT_NE(result.out.find("[--solver exact|fleet]"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(Bench, ReadsAnAnswerLargerThanAPipeHolds) {
  // 8000 robots without packages on a 100x100 map: planned at once, and the
  // document is far larger than the 64 KiB a pipe holds. A bench that let the
  // child block on its pipe would see the child stopped at its limit, or a cut answer.
  std::string problem = cat("{", open_grid(100), ",\"tasks\":[");
  for (int robot = 0; robot < 8000; ++robot) {
    const std::string cell = cat("[", std::to_string(robot / 100), ",", std::to_string(robot % 100), "]");
    problem += cat(robot == 0 ? "" : ",", "{\"robot\":", cell, ",\"goal\":", cell, "}");
  }
  problem += "]}";
  const std::string folder = suite({{"idle", problem}});
  const ProcessResult planned = run_planner(problem);
  ASSERT_EQ(planned.exit_status, 0) << planned.err;
  ASSERT_GT(planned.out.size(), 3u * 65536);
  write("expected/s/idle.out", planned.out);

  const ProcessResult result = run_bench({folder, "--timeout", "20", "--csv", path("rows.csv")});
  EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
  const auto rows = csv_rows(read_file(path("rows.csv")));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][OUTCOME], "plan") << rows[0][REASON];
  EXPECT_EQ(rows[0][EXPECTED], "equal");
  EXPECT_EQ(rows[0][ROBOTS], "8000");
  EXPECT_EQ(rows[0][SOC], "0");  // every robot stays at step 0
  EXPECT_EQ(rows[0][MAKESPAN], "0");
}

TEST_F(Bench, StopsAChildAtASubSecondLimitAndKeepsTheInstanceOrder) {
  // A push across a 1500 x 1500 map takes about a second (the map alone is 2.25 million cells); the
  // corridor push takes a millisecond.
  const std::string big =
      cat("{", open_grid(1500), ",\"tasks\":[{\"robot\":[0,0],\"package\":[1,1],\"goal\":[1400,1400]}]}");
  const std::string folder = suite({{"a-big", big}, {"b-corridor", example("corridor-push.json")}});
  write("expected/s/b-corridor.out", example("corridor-push.out"));

  const ProcessResult result = run_bench({folder, "--timeout", "0.25", "--jobs", "2", "--csv", path("rows.csv")});
  EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
  const auto rows = csv_rows(read_file(path("rows.csv")));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][INSTANCE], "a-big");
  EXPECT_EQ(rows[0][ROBOTS], "1");
  EXPECT_EQ(rows[0][OUTCOME], "timeout");
  EXPECT_EQ(rows[0][REASON], "stopped at the time limit of 0.25 s");
  EXPECT_GE(std::stod(rows[0][WALL]), 0.25);  // never stopped before its limit
  for (const Column unknown : {NODES, EXPANSIONS, SOC, PATH_LENGTHS, MAKESPAN, BOUND}) EXPECT_EQ(rows[0][unknown], "");
  EXPECT_EQ(rows[0][EXPECTED], "");
  EXPECT_EQ(rows[1][INSTANCE], "b-corridor");
  EXPECT_EQ(rows[1][OUTCOME], "plan");
  EXPECT_EQ(rows[1][EXPECTED], "equal");
  EXPECT_NE(result.out.find("1 plan, 0 no plan, 1 timeout, 0 error/crash"), std::string::npos) << result.out;
}

TEST_F(Bench, WritesOneCsvRowPerInstance) {
  const std::string folder = suite({
      {"corridor", example("corridor-push.json")},
      {"crossing", example("crossing.json")},
      {"no-plan", example("no-plan.json")},
      {"not-a-problem", "{}"},
      {"step-aside", example("step-aside.json")},
  });
  write("expected/s/corridor.out", example("corridor-push.out"));
  write("expected/s/crossing.out", "{\"results\":null}\n");
  write("expected/s/no-plan.out", example("no-plan.out"));
  write("suites/s/ignored.txt", "not a problem: only .json files are instances");

  // The expected folder is found beside the suite; an error and a difference give exit 1.
  const ProcessResult result = run_bench({folder, "--csv", path("rows.csv"), "--solver", "exact"});
  EXPECT_EQ(result.exit_status, 1) << result.err;
  const auto rows = csv_rows(read_file(path("rows.csv")));
  ASSERT_EQ(rows.size(), 5u);
  struct Expectation {
    std::string instance, robots, outcome, reason, expected;
  };
  const Expectation expectations[] = {
      {"corridor", "1", "plan", "", "equal"},
      {"crossing", "2", "plan", "", "different"},
      {"no-plan", "1", "no plan", "a robot has no path on its own", "equal"},
      {"not-a-problem", "", "bad input", "pushplan: Error(\"missing field `grid`\", line: 1, column: 2)", ""},
      {"step-aside", "2", "plan", "", ""},
  };
  for (size_t k = 0; k < rows.size(); ++k) {
    const auto& row = rows[k];
    const Expectation& e = expectations[k];
    EXPECT_EQ(row[INSTANCE], e.instance);
    EXPECT_EQ(row[ROBOTS], e.robots) << e.instance;
    EXPECT_EQ(row[SOLVER], "exact") << e.instance;
    EXPECT_EQ(row[OUTCOME], e.outcome) << e.instance;
    EXPECT_EQ(row[REASON], e.reason) << e.instance;
    EXPECT_EQ(row[EXPECTED], e.expected) << e.instance;
    EXPECT_FALSE(row[WALL].empty());
    EXPECT_FALSE(row[PEAK].empty());
    if (e.outcome != "plan") {
      EXPECT_EQ(row[SOC], "") << e.instance;
      EXPECT_EQ(row[MAKESPAN], "") << e.instance;
      continue;
    }
    // The costs are the checker's, in the same convention: steps moved and waited, step 0 not counted.
    const std::string problem = path("suites/s/" + e.instance + ".json");
    const ProcessResult plan = run_planner(read_file(problem));
    const std::string plan_file = write(e.instance + ".plan", plan.out);
    const ProcessResult checked = run_tool("check", {problem, plan_file});
    ASSERT_EQ(checked.exit_status, 0) << checked.out;
    EXPECT_TRUE(
        checked.out.starts_with(cat("valid: ", e.robots, e.robots == "1" ? " robot" : " robots", ", sum of costs ",
                                    row[SOC], " (steps moved and waited, step 0 not counted)")))
        << checked.out;
    EXPECT_TRUE(
        checked.out.ends_with(cat(", sum of path lengths ", row[PATH_LENGTHS], ", makespan ", row[MAKESPAN], "\n")))
        << checked.out;
    EXPECT_LE(std::stoull(row[BOUND]), std::stoull(row[SOC])) << e.instance;
    EXPECT_NE(row[NODES], "0") << e.instance;
  }
  EXPECT_EQ(rows[0][SOC], "3");
  EXPECT_EQ(rows[0][BOUND], "3");  // one robot alone: its plan is optimal

  // --filter keeps the instances whose file name holds the text.
  const ProcessResult filtered = run_bench({folder, "--filter", "cor", "--csv", path("filtered.csv")});
  EXPECT_EQ(filtered.exit_status, 0) << filtered.err;
  const auto kept = csv_rows(read_file(path("filtered.csv")));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0][INSTANCE], "corridor");
}

// pushplan-solve --stats and the bench write one row: the same header, and
// for the same solver on the same problem the same instance name and figures.
TEST_F(Bench, WritesTheRowOfPushplanSolve) {
  const std::string folder = suite({{"crossing", example("crossing.json")}});
  for (const char* solver : {"exact", "fleet"}) {
    const std::string bench_csv = path(cat("bench-", solver, ".csv")), solve_csv = path(cat("solve-", solver, ".csv"));
    const ProcessResult bench = run_bench({folder, "--solver", solver, "--csv", bench_csv});
    ASSERT_EQ(bench.exit_status, 0) << bench.err;
    ProcessOptions options;
    options.arguments = {"-i", path("suites/s/crossing.json"), "--solver", solver, "--stats", solve_csv, "--quiet"};
    const ProcessResult solved = run_child(std::string(PUSHPLAN_TOOLS_DIR) + "/pushplan-solve", options);
    ASSERT_EQ(solved.exit_status, 0) << solved.err;
    auto from_bench = csv_rows(read_file(bench_csv)), from_solve = csv_rows(read_file(solve_csv));
    ASSERT_EQ(from_bench.size(), 1u);
    ASSERT_EQ(from_solve.size(), 1u);
    EXPECT_EQ(from_solve[0][INSTANCE], "crossing");
    // The checker's figures of the crossing example's plans.
    EXPECT_EQ(from_solve[0][SOC], "8") << solver;
    EXPECT_EQ(from_solve[0][PATH_LENGTHS], "10") << solver;
    for (const Column same : {INSTANCE, SOLVER, ROBOTS, OUTCOME, REASON, SOC, PATH_LENGTHS, MAKESPAN})
      EXPECT_EQ(from_bench[0][same], from_solve[0][same]) << solver << " column " << same;
    EXPECT_FALSE(from_solve[0][WALL].empty()) << solver;
    EXPECT_GT(std::stod(from_solve[0][PEAK]), 0.0) << solver;
  }
}

TEST_F(Bench, ParallelJobsGiveTheSameRowsAsOneAtATime) {
  const std::string small = (std::filesystem::path(PUSHPLAN_SHARED_DIR) / "bench/suites/small").string();
  const ProcessResult one = run_bench({small, "--csv", path("one.csv")});
  const ProcessResult two = run_bench({small, "--csv", path("two.csv"), "--jobs", "3"});
  EXPECT_EQ(one.exit_status, 0) << one.out << one.err;
  EXPECT_EQ(two.exit_status, 0) << two.out << two.err;
  auto rows_one = csv_rows(read_file(path("one.csv")));
  auto rows_two = csv_rows(read_file(path("two.csv")));
  ASSERT_EQ(rows_one.size(), 60u);
  ASSERT_EQ(rows_two.size(), rows_one.size());
  for (size_t k = 0; k < rows_one.size(); ++k) {
    EXPECT_EQ(rows_one[k][EXPECTED], "equal") << rows_one[k][INSTANCE];
    for (auto* rows : {&rows_one, &rows_two}) (*rows)[k][WALL] = (*rows)[k][PEAK] = "";
    EXPECT_EQ(rows_two[k], rows_one[k]) << rows_one[k][INSTANCE];
  }
}

}  // namespace
