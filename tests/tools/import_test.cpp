// pushplan-import: bad maps are refused naming their line, good maps become
// problem documents that the planner's reader accepts, placed the same way for
// the same seed, with every package where its robot can push it to its goal.
#include <set>

#include "documents/input.h"
#include "tools/import_oracle.h"
#include "tools/tool_fixture.h"

namespace {

// Runs pushplan-import as a separate process and judges it by exit status, standard output and
// standard error. The first two tests compare refusals with fixed texts: status 2 for a map or
// command line that cannot be used, status 1 for a usable one on which the robots cannot be
// placed. The later tests take the problem a successful run prints, parse it with parse_input and
// hold it against the map's own rows, the expected number of packages, the push routes that
// fewest_pushes finds and the distance limits. Small maps are written by the tests; the larger
// ones come from the shared bench folder.
class Import : public ToolTest {};

TEST_F(Import, RefusesBadMapsNamingTheLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // after "pushplan-import: MAP:"
  };
  const Case cases[] = {
      {"empty", "", "1: expected `type octile`, found the end of the text"},
      {"other type", "type grid\nheight 1\nwidth 1\nmap\n.\n", "1: expected `type octile`, found `type grid`"},
      {"no width", "type octile\nheight 2\n", "3: expected `width N`, found the end of the text"},
      {"height twice", "type octile\nheight 1\nheight 1\nmap\n.\n", "3: expected `width N`, found `height 1`"},
      {"no dimensions", "type octile\nmap\n", "2: expected `height N` or `width N`, found `map`"},
      {"height not a number", "type octile\nheight x\nwidth 2\nmap\n..\n",
       "2: the height must be a whole number from 1 to 999999999, found `height x`"},
      {"width zero", "type octile\nheight 1\nwidth 0\nmap\n\n",
       "3: the width must be a whole number from 1 to 999999999, found `width 0`"},
      {"no map line", "type octile\nheight 1\nwidth 2\nmaps\n..\n", "4: expected `map`, found `maps`"},
      {"too large", map_text(100000, 100000, ""),
       "4: the map of 100000 x 100000 cells is too large for the planner (at most 357913941 cells)"},
      {"too few rows", map_text(3, 2, "..\n..\n"), "7: the text ends after 2 of the 3 map rows"},
      {"short row", map_text(2, 2, "..\n.\n"), "6: map row 1 holds 1 cells, but the width is 2"},
      {"long row", map_text(2, 2, "...\n..\n"), "5: map row 0 holds 3 cells, but the width is 2"},
      {"bad character", map_text(2, 3, "...\n.x.\n"),
       "6:2: `x` is not a map character (free: . G S, blocked: @ O T W); a map where only @ and T block is read "
       "with --map-letters competition"},
      {"control character", map_text(1, 2, ".\t\n"),
       "5:2: the byte 0x09 is not a map character (free: . G S, blocked: @ O T W)"},
      {"extra rows", map_text(1, 2, "..\n\n..\n"), "7: text after the last of the 1 map rows: `..`"},
  };
  for (const auto& c : cases) {
    const std::string map = write("bad.map", c.text);
    // The robot count is valid, so a refusal can come from the map alone. The file name is the
    // same for each case and is overwritten, and the message starts with its full path.
    const ProcessResult result = run_tool("import", {map, "--robots", "1"});
    EXPECT_EQ(result.exit_status, 2) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_EQ(result.err, "pushplan-import: " + map + ":" + c.message + "\n") << c.name;
  }
}

// Without --packages each robot gets a package, and a package needs its own cell and a goal cell.
// Two robots therefore need 2 + 2 + 2 = 6 cells, while four robots with --packages 0 need just 4;
// both are more than the 3 free cells of small.map.
TEST_F(Import, RefusesBadCommandLinesAndMapsWithoutRoom) {
  const std::string map = write("small.map", map_text(1, 3, "...\n"));
  // (0, 0), (0, 1) and (1, 1) are free: no package can be pushed anywhere on it.
  const std::string corner = write("corner.map", map_text(2, 2, "..\n@.\n"));
  // The corner map has exactly the 3 cells that one robot, its package and the goal need, so it
  // passes the count and fails in the search instead. The wording of that failure depends on
  // whether a distance limit was given.
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err_start;
  };
  const Case cases[] = {
      {{map}, 2, "pushplan-import: --robots N (or --scen FILE --agents K) is required (see pushplan-import --help)\n"},
      {{"--robots", "1"}, 2, "pushplan-import: expected a map file (see pushplan-import --help)\n"},
      {{map, "--robots", "0"},
       2,
       "pushplan-import: --robots needs a whole number from 1 to 1000000, not '0' (see pushplan-import --help)\n"},
      {{map, "--robots", "two"},
       2,
       "pushplan-import: --robots needs a whole number from 1 to 1000000, not 'two' (see pushplan-import --help)\n"},
      {{map, "--robots", "1", "--packages", "1.5"},
       2,
       "pushplan-import: --packages needs a fraction from 0 to 1 (like 0.5), not '1.5' (see pushplan-import --help)\n"},
      {{map, "--robots", "1", "--seed", "-3"},
       2,
       "pushplan-import: --seed needs a whole number from 0 to 18446744073709551615, not '-3' (see pushplan-import "
       "--help)\n"},
      {{map, "--robots", "1", "--robots", "1"},
       2,
       "pushplan-import: --robots is given twice; give each option once (see pushplan-import --help)\n"},
      {{map, "--robots", "1", "--colour"},
       2,
       "pushplan-import: unknown option '--colour' (see pushplan-import --help)\n"},
      {{map, "--robots", "1", "--max-dist", "0"},
       2,
       "pushplan-import: --max-dist needs a whole number from 1 to 1000000000, not '0' (see pushplan-import --help)\n"},
      {{map, "--robots", "1", "--robot-radius", "near"},
       2,
       "pushplan-import: --robot-radius needs a whole number from 1 to 1000000000, not 'near' (see pushplan-import "
       "--help)\n"},
      {{corner, "--robots", "1", "--max-dist", "5"},
       1,
       "pushplan-import: found no start, package and goal for robot 0 within the distance limits in 1000 tries\n"},
      {{path("missing.map"), "--robots", "1"},
       2,
       "pushplan-import: cannot open " + path("missing.map") + ": No such file or directory\n"},
      {{map, "--robots", "2"},
       1,
       "pushplan-import: the map has 3 free cells, too few for 2 robots and 2 packages with their goals (6 cells)\n"},
      {{map, "--robots", "4", "--packages", "0"},
       1,
       "pushplan-import: the map has 3 free cells, too few for 4 robots and 0 packages with their goals (4 cells)\n"},
      {{corner, "--robots", "1"},
       1,
       "pushplan-import: found no start, package and goal for robot 0 with a push route in 1000 tries\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = run_tool("import", c.arguments);
    EXPECT_EQ(result.exit_status, c.status) << c.err_start;
    EXPECT_EQ(result.out, "");
    // Compares the start of the message, so further text after it does not fail a case.
    EXPECT_TRUE(result.err.starts_with(c.err_start)) << result.err;
  }
}

TEST_F(Import, SameSeedGivesTheSameBytes) {
  const std::string map = write("room.map", map_text(3, 3, "...\n...\n...\n"));
  // Half of two robots is one package. The expected text gives it to the second robot: from [0,1]
  // it can walk round to [2,1], push the package up from [1,1] to [0,1], then walk to [0,2] and
  // push it left to the goal [0,0].
  const ProcessResult first = run_tool("import", {map, "--robots", "2", "--packages", "0.5", "--seed", "7"});
  ASSERT_EQ(first.exit_status, 0) << first.err;
  // These bytes pin the generator: a problem imported once is imported the same way on every machine.
  EXPECT_EQ(first.out,
            "{\"grid\":[\n[\".\",\".\",\".\"],\n[\".\",\".\",\".\"],\n[\".\",\".\",\".\"]\n],\n\"tasks\":[\n"
            "{\"robot\":[2,0],\"goal\":[2,0]},\n{\"robot\":[0,1],\"package\":[1,1],\"goal\":[0,0]}\n]}\n");

  const std::string den = (std::filesystem::path(PUSHPLAN_SHARED_DIR) / "bench/maps/den312d.map").string();
  const std::vector<std::string> arguments{den, "--robots", "20", "--packages", "0.75", "--seed", "99"};
  const ProcessResult once = run_tool("import", arguments);
  ASSERT_EQ(once.exit_status, 0) << once.err;
  EXPECT_EQ(run_tool("import", arguments).out, once.out);
  // Writing with -o must give the same bytes as printing, so the file is compared with the output
  // of the first run.
  auto to_file = arguments;
  to_file.insert(to_file.end(), {"-o", path("den.json")});
  ASSERT_EQ(run_tool("import", to_file).exit_status, 0);
  EXPECT_EQ(read_file(path("den.json")), once.out);
  // A neighbouring seed must change the placement; without this line a tool that ignored --seed
  // would pass the checks above.
  EXPECT_NE(run_tool("import", {den, "--robots", "20", "--packages", "0.75", "--seed", "100"}).out, once.out);
}

// Every robot, package and goal cell of an imported problem: on a free cell, all distinct.
void expect_well_placed(const Input& input, const std::vector<std::string>& map_rows, const std::string& name) {
  // The sizes are asserted before the loops because the cells below are read from both grids with
  // the same indices. A failed assertion leaves this function but not the test that called it.
  ASSERT_EQ(input.grid.size(), map_rows.size()) << name;
  for (size_t row = 0; row < map_rows.size(); ++row) {
    ASSERT_EQ(input.grid[row].size(), map_rows[row].size()) << name;
    for (size_t column = 0; column < map_rows[row].size(); ++column) {
      const char c = map_rows[row][column];
      // The letters G and S are free ground in the map and become plain `.` in the problem; any
      // other character must have become `#`.
      const bool free = c == '.' || c == 'G' || c == 'S';
      EXPECT_EQ(input.grid[row][column], free ? "." : "#") << name << " at " << row << "," << column;
    }
  }
  // Shared by the whole problem, so a cell taken by one robot's task cannot appear in another's
  // either.
  std::set<std::vector<int32_t>> used;
  // A failed assertion returns from this lambda only, and the next cell is still checked. The row
  // check comes first for a reason: with no map rows it fails and returns before map_rows[0] is
  // touched, and both range checks guard the grid lookup after them.
  auto place = [&](const std::vector<int32_t>& cell) {
    ASSERT_EQ(cell.size(), 2u);
    ASSERT_TRUE(cell[0] >= 0 && cell[0] < static_cast<int32_t>(map_rows.size())) << name;
    ASSERT_TRUE(cell[1] >= 0 && cell[1] < static_cast<int32_t>(map_rows[0].size())) << name;
    EXPECT_EQ(input.grid[static_cast<size_t>(cell[0])][static_cast<size_t>(cell[1])], ".") << name;
    EXPECT_TRUE(used.insert(cell).second) << name << ": cell used twice";
  };
  for (const TaskInput& task : input.tasks) {
    place(task.robot);
    if (task.package) {
      place(*task.package);
      place(task.goal);
    } else {
      // This goal is not passed to place, since it is the robot's own start and would count as a
      // cell used twice.
      EXPECT_EQ(task.goal, task.robot) << name << ": a robot without a package keeps its start as goal";
    }
  }
}

// The rows of a map file: the non-empty lines after the line `map`.
std::vector<std::string> rows_of(const std::string& map_file_text) {
  std::vector<std::string> rows;
  bool in_rows = false;
  size_t at = 0;
  while (at < map_file_text.size()) {
    // On a last line without a newline, find returns npos and the minimum turns that into the end
    // of the text. The position then moves one past the end, which stops the loop.
    const size_t end = std::min(map_file_text.find('\n', at), map_file_text.size());
    std::string line = map_file_text.substr(at, end - at);
    // The carriage return goes before the tests below; otherwise a CRLF file would never match
    // `map`, and its blank lines would count as rows.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Rows are collected before the flag is updated, so the line `map` is not taken as a row
    // itself. For `map`, `..` and a blank line the result is the single row `..`.
    if (in_rows && !line.empty()) rows.push_back(line);
    in_rows = in_rows || line == "map";
    at = end + 1;
  }
  return rows;
}

// The package count is the fraction times the robots: 30 robots at 0.7 give 21 and 12 at 0 give
// none. The last map also has its width before its height, CRLF line ends, blank lines at the end
// and the letters G, S and T.
TEST_F(Import, ImportedProblemsReadBackThroughThePlannersReader) {
  const std::filesystem::path maps = std::filesystem::path(PUSHPLAN_SHARED_DIR) / "bench/maps";
  struct Case {
    std::string map;
    std::string robots;
    std::string packages;
    size_t expected_packages;
  };
  const Case cases[] = {
      {(maps / "empty-8-8.map").string(), "5", "0.5", 3},  // 2.5 rounds up
      {(maps / "maze-32-32-2.map").string(), "10", "1", 10},
      {(maps / "warehouse-10-20-10-2-1.map").string(), "30", "0.7", 21},
      {(maps / "den312d.map").string(), "12", "0", 0},
      {write("crlf.map", "type octile\r\nwidth 4\r\nheight 2\r\nmap\r\n..@.\r\nGS.T\r\n\r\n\r\n"), "1", "1", 1},
  };
  for (const auto& c : cases) {
    const ProcessResult result = run_tool("import", {c.map, "--robots", c.robots, "--packages", c.packages});
    ASSERT_EQ(result.exit_status, 0) << c.map << ": " << result.err;
    const auto parsed = parse_input(result.out);
    // The message is built only when the assertion fails, so taking the ParseError out of the
    // variant there cannot throw.
    ASSERT_TRUE(std::holds_alternative<Input>(parsed))
        << c.map << ": " << render_parse_error(std::get<ParseError>(parsed));
    const Input& input = std::get<Input>(parsed);
    ASSERT_EQ(input.tasks.size(), std::stoul(c.robots)) << c.map;
    size_t packages = 0;
    for (const TaskInput& task : input.tasks) packages += task.package ? 1 : 0;
    EXPECT_EQ(packages, c.expected_packages) << c.map;
    expect_well_placed(input, rows_of(read_file(c.map)), c.map);
  }
}

TEST_F(Import, PlacesPackagesOnlyWhereAPushRouteExists) {
  // Dead ends, one-wide corridors, a loop around a pillar and doors between rooms:
  // many triples have no route, and some need the robot to walk around the package.
  const std::string maps[] = {
      map_text(5, 7, ".......\n.@@.@@.\n.@...@.\n.@@.@@.\n.......\n"),
      map_text(4, 7, "@@@.@@@\n.......\n@@@.@@@\n@@@.@@@\n"),
      map_text(5, 9, "...@.....\n...@.@@@.\n.......@.\n...@.@@@.\n...@.....\n"),
      map_text(3, 4, "....\n.@@.\n....\n"),
      map_text(1, 3, "...\n"),
  };
  // Counts the packages that were checked: 5 maps times 25 seeds with one robot each make the 125
  // expected at the end, so the test cannot pass by checking nothing.
  int packages = 0;
  for (size_t m = 0; m < std::size(maps); ++m) {
    const std::string map = write("tricky.map", maps[m]);
    for (int seed = 0; seed < 25; ++seed) {
      const ProcessResult result = run_tool("import", {map, "--robots", "1", "--seed", std::to_string(seed)});
      ASSERT_EQ(result.exit_status, 0) << "map " << m << " seed " << seed << ": " << result.err;
      const Input input = std::get<Input>(parse_input(result.out));
      for (const TaskInput& task : input.tasks) {
        ASSERT_TRUE(task.package.has_value());
        ++packages;
        // An empty result means that no route exists. On the 1 x 3 map just two placements have
        // one: the package in the middle, with the robot and the goal at opposite ends.
        EXPECT_TRUE(fewest_pushes(input.grid, task.robot, *task.package, task.goal)) << "map " << m << " seed " << seed;
      }
    }
  }
  EXPECT_EQ(packages, 125);
}

TEST_F(Import, KeepsEveryTaskWithinTheDistanceLimits) {
  const std::filesystem::path maps = std::filesystem::path(PUSHPLAN_SHARED_DIR) / "bench/maps";
  const std::string doors =
      write("doors.map", map_text(5, 9, "...@.....\n...@.@@@.\n.......@.\n...@.@@@.\n...@.....\n"));
  struct Case {
    std::string map;
    std::string robots;
    std::vector<std::string> limits;
    // The same numbers as in limits, kept for the checks below; nullopt stands for a limit that is
    // not passed. Both must be changed together.
    std::optional<uint32_t> max_dist, robot_radius;
  };
  const Case cases[] = {
      {(maps / "maze-32-32-2.map").string(), "6", {"--max-dist", "5", "--robot-radius", "3"}, 5, 3},
      {(maps / "room-32-32-4.map").string(), "8", {"--max-dist", "4"}, 4, std::nullopt},
      {(maps / "empty-8-8.map").string(), "10", {"--robot-radius", "1", "--max-dist", "1"}, 1, 1},
      {(maps / "random-32-32-20.map").string(), "5", {"--robot-radius", "2", "--packages", "0.6"}, std::nullopt, 2},
      {doors, "2", {"--max-dist", "3", "--robot-radius", "2"}, 3, 2},
  };
  for (const auto& c : cases) {
    for (const std::string seed : {"0", "1", "2"}) {
      std::vector<std::string> arguments{c.map, "--robots", c.robots, "--seed", seed};
      arguments.insert(arguments.end(), c.limits.begin(), c.limits.end());
      const std::string name = c.map + " seed " + seed;
      const ProcessResult result = run_tool("import", arguments);
      ASSERT_EQ(result.exit_status, 0) << name << ": " << result.err;
      EXPECT_EQ(run_tool("import", arguments).out, result.out) << name << ": the same seed gives the same bytes";
      const Input input = std::get<Input>(parse_input(result.out));
      ASSERT_EQ(input.tasks.size(), std::stoul(c.robots)) << name;
      expect_well_placed(input, rows_of(read_file(c.map)), name);
      for (const TaskInput& task : input.tasks) {
        // With --packages 0.6 five robots get three packages, and the other two tasks have no
        // distance to measure.
        if (!task.package) continue;
        const auto pushes = fewest_pushes(input.grid, task.robot, *task.package, task.goal);
        ASSERT_TRUE(pushes.has_value()) << name;
        // The limit is held against the fewest pushes that bring the package to its goal, not the
        // straight distance. Without a limit the bound is UINT32_MAX, which any count meets.
        EXPECT_LE(*pushes, c.max_dist.value_or(UINT32_MAX)) << name;
        // The radius is measured in steps walked from the robot to its package. A package that
        // cannot be reached counts as UINT32_MAX, which fails whenever a radius is given.
        EXPECT_LE(walk_steps(input.grid, task.robot, *task.package).value_or(UINT32_MAX),
                  c.robot_radius.value_or(UINT32_MAX))
            << name;
      }
    }
  }
}

}  // namespace
