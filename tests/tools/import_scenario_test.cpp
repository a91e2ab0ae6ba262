// pushplan-import --scen: the first K rows of a scenario file that can be used
// become packages and goals with each robot beside its package, rows that
// cannot be pushed are skipped and counted, too few usable rows are refused
// with the counts, and a bad file is refused naming its line and column.
#include <filesystem>

#include "documents/input.h"
#include "model/text.h"
#include "tools/import_oracle.h"
#include "tools/tool_fixture.h"

namespace {

// Row 4 is the bottom row: a package there can only move along it.
const std::string MAP = map_text(5, 6, "......\n.@@@..\n......\n@.....\n......\n");

// A scenario row of the map above: start x, start y, goal x, goal y.
std::string row(int start_x, int start_y, int goal_x, int goal_y) {
  return cat("0\tm.map\t6\t5\t", std::to_string(start_x), "\t", std::to_string(start_y), "\t", std::to_string(goal_x),
             "\t", std::to_string(goal_y), "\t7.5\n");
}

class ImportScenario : public ToolTest {
 protected:
  ProcessResult import(const std::string& scenario, const std::string& agents) {
    return run_tool("import", {write("m.map", MAP), "--scen", write("m.scen", scenario), "--agents", agents});
  }
};

TEST_F(ImportScenario, PlacesEachRobotWhereItsFirstPushStartsTheFewestPushes) {
  const std::string scenario = "version 1\n" + row(1, 2, 3, 2) +  // kept: pushed right from (2, 0)
                               row(0, 0, 3, 0) +                  // a corner package never moves
                               row(1, 2, 0, 4) +                  // the package cell of the first row
                               row(5, 4, 5, 4) +                  // on its goal already
                               row(3, 4, 3, 0) +                  // the bottom row: never leaves it
                               row(3, 3, 4, 0) +                  // kept: up column 4, around the wall
                               "not a row: the rows after the third usable one are never read\n";
  const ProcessResult result = import(scenario, "3");
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "pushplan-import: skipped 3 of the first 6 rows of " + path("m.scen") +
                            ": 2 whose package can never reach its goal on the empty map, 1 whose package or goal "
                            "cell is an earlier row's\n");
  const std::string head = result.out.substr(0, result.out.find("\"tasks\""));
  EXPECT_EQ(result.out.substr(head.size()),
            "\"tasks\":[\n{\"robot\":[2,0],\"package\":[2,1],\"goal\":[2,3]},\n"
            "{\"robot\":[3,5],\"package\":[4,5],\"goal\":[4,5]},\n"
            "{\"robot\":[4,3],\"package\":[3,3],\"goal\":[0,4]}\n]}\n");

  const Input input = std::get<Input>(parse_input(result.out));
  for (const TaskInput& task : input.tasks) {
    const int32_t apart = std::abs(task.robot[0] - (*task.package)[0]) + std::abs(task.robot[1] - (*task.package)[1]);
    EXPECT_EQ(apart, 1) << "the robot stands beside its package";
    EXPECT_TRUE(fewest_pushes(input.grid, task.robot, *task.package, task.goal).has_value());
  }
  // The skipped rows are skipped for the reason given.
  EXPECT_FALSE(fewest_pushes(input.grid, {0, 1}, {0, 0}, {0, 3}));
  EXPECT_FALSE(fewest_pushes(input.grid, {4, 2}, {4, 3}, {0, 3}));
  EXPECT_FALSE(fewest_pushes(input.grid, {4, 4}, {4, 3}, {0, 3}));

  // The plan of the imported problem passes the checker.
  ProcessOptions options;
  options.input = result.out;
  const ProcessResult plan = run_child(PUSHPLAN_BIN, options);
  ASSERT_EQ(plan.exit_status, 0) << plan.err;
  const ProcessResult checked = run_tool("check", {write("p.json", result.out), write("p.plan", plan.out)});
  EXPECT_EQ(checked.exit_status, 0) << checked.out;
}

TEST_F(ImportScenario, GivesExactlyTheFirstKUsableRowsOrRefusesWithTheCounts) {
  const std::string scenario = "version 1\n" + row(1, 2, 3, 2) +  // line 2: usable
                               row(0, 0, 3, 0) +                  // 3: a corner package never moves
                               row(1, 2, 0, 4) +                  // 4: the package cell of line 2
                               row(5, 4, 5, 4) +                  // 5: usable, on its goal already
                               row(3, 4, 3, 0) +                  // 6: the bottom row: never leaves it
                               row(3, 3, 4, 0) +                  // 7: usable
                               row(4, 2, 0, 2);                   // 8: usable, pushed left along row 2
  const std::string unreachable = "whose package can never reach its goal on the empty map";
  const std::string taken = "whose package or goal cell is an earlier row's";
  const std::string m = path("m.scen");
  struct Case {
    std::string text;
    std::string agents;
    std::vector<std::vector<int32_t>> packages;  // [row, column] of each robot's package, in order
    std::string err;                             // after "pushplan-import: ", "" for none
  };
  const Case cases[] = {
      {scenario, "1", {{2, 1}}, ""},
      {scenario,
       "2",
       {{2, 1}, {4, 5}},
       cat("skipped 2 of the first 4 rows of ", m, ": 1 ", unreachable, ", 1 ", taken)},
      {scenario,
       "4",
       {{2, 1}, {4, 5}, {3, 3}, {2, 4}},
       cat("skipped 3 of the first 7 rows of ", m, ": 2 ", unreachable, ", 1 ", taken)},
      {scenario,
       "5",
       {},
       cat("cannot place 5 robots from the 7 rows of ", m, ": 4 rows can be placed; 2 ", unreachable, ", 1 ", taken)},
      {"version 1\n" + row(1, 2, 4, 2) + "\n",
       "3",
       {},
       cat("cannot place 3 robots from the 1 row of ", m, ": 1 row can be placed")},
      {"version 1\n", "1", {}, cat("cannot place 1 robot from the 0 rows of ", m, ": 0 rows can be placed")},
  };
  for (const auto& c : cases) {
    const ProcessResult result = import(c.text, c.agents);
    EXPECT_EQ(result.err, c.err.empty() ? "" : "pushplan-import: " + c.err + "\n") << c.agents;
    if (c.packages.empty()) {
      EXPECT_EQ(result.exit_status, 2) << c.agents;
      EXPECT_EQ(result.out, "");
      continue;
    }
    ASSERT_EQ(result.exit_status, 0) << c.agents << ": " << result.err;
    const Input input = std::get<Input>(parse_input(result.out));
    ASSERT_EQ(input.tasks.size(), c.packages.size()) << c.agents;
    for (size_t k = 0; k < c.packages.size(); ++k) {
      const TaskInput& task = input.tasks[k];
      EXPECT_EQ(*task.package, c.packages[k]) << c.agents << ", robot " << k;
      EXPECT_TRUE(fewest_pushes(input.grid, task.robot, *task.package, task.goal).has_value()) << c.agents;
    }
  }
}

TEST_F(ImportScenario, SkipsARowWhoseOnlyPushingSideIsAnotherPackage) {
  // A corridor: the first package is pushed right from x 1, where the second
  // package stands; the second is pushed left from x 2, which the first leaves
  // free once it is skipped; the third row takes the first one's place.
  const std::string corridor = write("c.map", map_text(1, 7, ".......\n"));
  const std::string scenario =
      write("c.scen", "version 1\r\n0 c.map 7 1 2 0 4 0 2\r\n0 c.map 7 1 1 0 0 0 1\r\n\r\n0 c.map 7 1 5 0 6 0 1\r\n");
  const ProcessResult result = run_tool("import", {corridor, "--scen", scenario, "--agents", "2"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "pushplan-import: skipped 1 of the first 3 rows of " + scenario +
                            ": 1 without a free cell beside the package to push from\n");
  EXPECT_TRUE(
      result.out.ends_with("\"tasks\":[\n{\"robot\":[0,2],\"package\":[0,1],\"goal\":[0,0]},\n"
                           "{\"robot\":[0,4],\"package\":[0,5],\"goal\":[0,6]}\n]}\n"))
      << result.out;
  // Alone, the first row has its side.
  const ProcessResult first = run_tool("import", {corridor, "--scen", scenario, "--agents", "1"});
  ASSERT_EQ(first.exit_status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_TRUE(first.out.ends_with("\"tasks\":[\n{\"robot\":[0,1],\"package\":[0,2],\"goal\":[0,4]}\n]}\n"))
      << first.out;

  const std::string stuck = write("s.scen", "version 1\n0 c.map 7 1 0 0 3 0 3\n");
  const ProcessResult none = run_tool("import", {corridor, "--scen", stuck, "--agents", "1"});
  EXPECT_EQ(none.exit_status, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "pushplan-import: cannot place 1 robot from the 1 row of " + stuck +
                          ": 0 rows can be placed; 1 whose package can never reach its goal on the empty map\n");
}

TEST_F(ImportScenario, RefusesABadScenarioNamingLineAndColumn) {
  struct Case {
    std::string text;
    std::string agents;
    std::string message;  // after "pushplan-import: FILE:"
  };
  const Case cases[] = {
      {"", "1", "1: expected `version 1`, found the end of the text"},
      {"version 2\n" + row(1, 2, 4, 2), "1", "1: expected `version 1`, found `version 2`"},
      {"version 1\n0\tm.map\t6\t5\t1\t2\t4\t2\n", "1",
       "2: expected 9 fields (bucket, map name, map width, map height, start x, start y, goal x, goal y, optimal "
       "length), found 8"},
      {"version 1\nb\tm.map\t6\t5\t1\t2\t4\t2\t3\n", "1", "2:1: the bucket must be a whole number, found `b`"},
      {"version 1\n" + row(1, 2, 4, 2) + "0\tm.map\t7\t5\t1\t2\t4\t2\t3\n", "2",
       "3:9: the map width 7 differs from the map's width 6"},
      {"version 1\n0\tm.map\t6\t4\t1\t2\t4\t2\t3\n", "1", "2:11: the map height 4 differs from the map's height 5"},
      {"version 1\n0\tm.map\t6\t5\t-1\t2\t4\t2\t3\n", "1", "2:13: the start x must be a whole number, found `-1`"},
      {"version 1\n" + row(6, 2, 4, 2), "1", "2:13: the start x 6 is outside the map's 6 columns"},
      {"version 1\n" + row(1, 2, 4, 5), "1", "2:19: the goal y 5 is outside the map's 5 rows"},
      {"version 1\n" + row(1, 2, 2, 1), "1", "2:17: the goal (x 2, y 1) is a blocked cell of the map"},
      {"version 1\n0\tm.map\t6\t5\t1\t2\t4\t2\t3.x\n", "1", "2:21: the optimal length must be a number, found `3.x`"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = import(c.text, c.agents);
    EXPECT_EQ(result.exit_status, 2) << c.message;
    EXPECT_EQ(result.out, "") << c.message;
    EXPECT_EQ(result.err, "pushplan-import: " + path("m.scen") + ":" + c.message + "\n");
  }
  const ProcessResult missing = run_tool("import", {write("m.map", MAP), "--scen", path("none.scen"), "--agents", "1"});
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_EQ(missing.err, "pushplan-import: cannot open " + path("none.scen") + ": No such file or directory\n");
}

TEST_F(ImportScenario, RefusesOptionsThatDoNotGoWithIt) {
  const std::string map = write("m.map", MAP);
  const std::string scenario = write("m.scen", "version 1\n" + row(1, 2, 4, 2));
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{map, "--scen", scenario}, "--scen FILE and --agents K go together"},
      {{map, "--agents", "1", "--robots", "1"}, "--scen FILE and --agents K go together"},
      {{map, "--scen", scenario, "--agents", "0"}, "--agents needs a whole number from 1 to 1000000, not '0'"},
      {{map, "--scen", scenario, "--agents", "1", "--seed", "3"},
       "--seed cannot be combined with --scen, which places the packages itself"},
      {{map, "--scen", scenario, "--agents", "1", "--max-dist", "3"},
       "--max-dist cannot be combined with --scen, which places the packages itself"},
      {{map, "--scen", scenario, "--agents", "1", "--map-letters", "lifelong"},
       "--map-letters needs benchmark or competition, not 'lifelong'"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = run_tool("import", c.arguments);
    EXPECT_EQ(result.exit_status, 2) << c.message;
    EXPECT_TRUE(result.err == "pushplan-import: " + c.message + " (see pushplan-import --help)\n") << result.err;
  }
}

}  // namespace
