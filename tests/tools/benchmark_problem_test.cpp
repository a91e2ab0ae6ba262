// pushplan-solve --map --scen [--agents K] plans the very problem that
// pushplan-import makes of the same files: the same K robots or the same
// refusal with its counts, plans that pushplan-check passes against the
// import's problem, the statistics row named after the scenario, and the
// lifelong competition's letters read by both programs alike.
#include <filesystem>

#include "documents/input.h"
#include "model/text.h"
#include "tools/import_oracle.h"
#include "tools/tool_fixture.h"

namespace {

// The tests write small map and scenario files or take maps from the shared folder, run the tools
// on them as child processes, and compare exit codes, error text and output bytes. Helpers at the
// top cut rows out of a map, draw scenarios on its free cells and pick a statistics row or an
// error line apart. Data goes from one tool to the next through files: the import's output is
// written out as a problem, which the check and a second solve then read. Most expectations sit in
// tables of cases, in which an empty string stands for a default or for no refusal.
const std::filesystem::path MAPS = std::filesystem::path(PUSHPLAN_SHARED_DIR) / "bench/maps";

// The map's rows: the lines after the line `map`.
std::vector<std::string> map_rows(const std::string& text) {
  std::vector<std::string> rows;
  bool in_rows = false;
  size_t at = 0;
  while (at < text.size()) {
    // A last line without a newline gives npos here; the minimum turns that into the end of the
    // text, and the loop stops after that line.
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (in_rows && !line.empty()) rows.push_back(line);
    // Set after the line has been stored or passed over, so the line `map` itself does not become
    // a row. Once true it stays true, and blank lines after it are dropped.
    in_rows = in_rows || line == "map";
    at = end + 1;
  }
  return rows;
}

// A scenario of `count` rows whose starts and goals are drawn from the cells
// for which `free` holds, by a fixed linear congruential sequence.
std::string scenario_for(const std::vector<std::string>& rows, int count, bool (*free)(char)) {
  // Must end up non-empty, since the draw below takes a remainder by its size.
  std::vector<std::pair<size_t, size_t>> cells;  // x, y
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      if (free(rows[y][x])) cells.emplace_back(x, y);
  uint64_t state = 12345;
  auto draw = [&] {
    // Unsigned arithmetic wraps modulo 2^64, which is the generator's modulus, so the sequence is
    // the same on every platform.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of such a generator repeat after short periods, so the index is taken from the
    // high ones.
    return cells[(state >> 33) % cells.size()];
  };
  std::string text = "version 1\n";
  for (int k = 0; k < count; ++k) {
    // The two declarators are evaluated left to right, so the start is drawn before the goal. As
    // two arguments of one call their order would be open, and the scenario could differ between
    // compilers. Nothing keeps a start from equalling its goal or an earlier start.
    const auto start = draw(), goal = draw();
    // The map's width comes from its first row, so there must be one. The closing 1 is a constant
    // in the distance field, not a computed length.
    text += cat("0\tm.map\t", std::to_string(rows[0].size()), "\t", std::to_string(rows.size()), "\t",
                std::to_string(start.first), "\t", std::to_string(start.second), "\t", std::to_string(goal.first), "\t",
                std::to_string(goal.second), "\t1\n");
  }
  return text;
}

bool benchmark_free(char c) { return c == '.' || c == 'G' || c == 'S'; }
// Names the blocked letters and lets the rest through, where the benchmark rule names the free
// ones. `W` is therefore free here and blocked there.
bool competition_free(char c) { return c != '@' && c != 'T'; }

// The fields of a statistics file's last row.
std::vector<std::string> last_row_fields(const std::string& csv) {
  // Index of the closing newline, so the text must be non-empty and end in one. For "h\na,b\n" it
  // is 5; the newline before it is at 1, and the row is the 3 characters from 2, "a,b".
  const size_t end = csv.size() - 1;
  const std::string row = csv.substr(csv.rfind('\n', end - 1) + 1, end - csv.rfind('\n', end - 1) - 1);
  std::vector<std::string> fields;
  size_t at = 0;
  for (size_t comma; (comma = row.find(',', at)) != std::string::npos; at = comma + 1)
    fields.push_back(row.substr(at, comma - at));
  // What follows the last comma is a field too, even when empty, so a row with n commas gives n +
  // 1 fields. Quotes have no meaning to this split.
  fields.push_back(row.substr(at));
  return fields;
}

// "skipped ..." of "pushplan-import: skipped ...\n...".
std::string first_line_after_program(const std::string& err) {
  const size_t colon = std::min(err.find(": "), err.size());
  // The cut starts at the colon, so the program's name is gone but ": " stays in front. Without a
  // newline the text runs to its end, and an empty input gives an empty result.
  return err.substr(colon, err.find('\n') - colon);
}

class BenchmarkProblem : public ToolTest {};

// Each case solves straight from map and scenario, imports the same files with the same robot
// count, checks the plan against the imported problem, then solves that problem from its file and
// compares the plans byte by byte.
TEST_F(BenchmarkProblem, SolvePlansTheProblemTheImportMakes) {
  // Row 4 is the bottom row: a package there can only move along it.
  const std::string small = write("small.map", map_text(5, 6, "......\n.@@@..\n......\n@.....\n......\n"));
  // Columns 5 to 8 are start x, start y, goal x and goal y. The second row's package sits in a
  // corner and cannot be moved, so the 3 robots asked for have to come from the other three rows.
  const std::string small_scenario =
      "version 1\n0\tm\t6\t5\t1\t2\t3\t2\t2\n0\tm\t6\t5\t0\t0\t3\t0\t3\n"
      "0\tm\t6\t5\t5\t4\t5\t4\t0\n0\tm\t6\t5\t3\t3\t4\t0\t5\n";
  const std::string random = (MAPS / "random-32-32-10.map").string();
  const std::string warehouse = (MAPS / "warehouse_long_corridor_large.map").string();
  struct Case {
    std::string map;
    std::string scenario;
    std::string agents;  // "" for every usable row
    std::vector<std::string> options;
  };
  // Each options list must begin with --solver and its value: the code below reads the solver's
  // name at index 1 and treats what follows index 2 as options for the import too.
  const Case cases[] = {
      {small, small_scenario, "3", {"--solver", "exact"}},
      {random, scenario_for(map_rows(read_file(random)), 60, benchmark_free), "20", {"--solver", "fleet"}},
      {random, scenario_for(map_rows(read_file(random)), 30, benchmark_free), "", {"--solver", "fleet"}},
      {warehouse,
       scenario_for(map_rows(read_file(warehouse)), 8, competition_free),
       "",
       {"--solver", "fleet", "--map-letters", "competition"}},
  };
  int case_number = 0;
  for (const auto& c : cases) {
    const std::string name = "case" + std::to_string(++case_number);
    const std::string scenario = write(name + ".scen", c.scenario);
    const std::string stats = path(name + ".csv");
    std::vector<std::string> solve_arguments{"--map",   c.map, "--scen", scenario, "-o", path(name + ".plan"),
                                             "--stats", stats, "--quiet"};
    if (!c.agents.empty()) solve_arguments.insert(solve_arguments.end(), {"--agents", c.agents});
    // Budgets, not the clock, end the fleet's runs, so that a busy machine plans the same.
    std::vector<std::string> solver = c.options;
    // Appended at the end, so that a --map-letters pair stays at indices 2 and 3, where it is
    // later erased.
    if (solver[1] == "fleet") solver.insert(solver.end(), {"--budget", "50", "--time-limit", "100000"});
    solve_arguments.insert(solve_arguments.end(), solver.begin(), solver.end());
    const ProcessResult solved = run_tool("solve", solve_arguments);
    ASSERT_EQ(solved.exit_status, 0) << name << ": " << solved.err;

    // Without --agents every usable row is a robot: as many as the row says.
    const std::vector<std::string> row = last_row_fields(read_file(stats));
    // Without --agents the number is the solve's own, so its real test is the import below, which
    // must place just as many robots, and the byte comparison at the end.
    const std::string robots = c.agents.empty() ? row[2] : c.agents;
    EXPECT_EQ(row[0], cat(name, ".scen:", robots)) << name;
    EXPECT_EQ(row[2], robots) << name;
    EXPECT_EQ(row[3], "plan") << name;

    std::vector<std::string> import_arguments{c.map, "--scen", scenario, "--agents", robots};
    // Passes on the map letters but not the solver, which concerns the solve alone.
    if (c.options.size() > 2) import_arguments.insert(import_arguments.end(), c.options.begin() + 2, c.options.end());
    const ProcessResult imported = run_tool("import", import_arguments);
    ASSERT_EQ(imported.exit_status, 0) << name << ": " << imported.err;
    // The import and the solve leave out the same rows, and say so alike.
    if (!c.agents.empty()) {
      EXPECT_EQ(first_line_after_program(imported.err), first_line_after_program(solved.err)) << name;
    }
    const std::string problem = write(name + ".json", imported.out);
    const ProcessResult checked = run_tool("check", {problem, path(name + ".plan")});
    EXPECT_EQ(checked.exit_status, 0) << name << ": " << checked.out << checked.err;
    EXPECT_TRUE(checked.out.starts_with(cat("valid: ", robots, " robots"))) << name << ": " << checked.out;

    // The same bytes as the imported problem read from its file.
    std::vector<std::string> from_file{"-i", problem, "--quiet"};
    // The problem document already has its cells decided, and --map-letters is refused without
    // --map, so the pair goes. Budget and time limit stay, since the same plan can be expected
    // only under the same settings.
    if (c.options.size() > 2) solver.erase(solver.begin() + 2, solver.begin() + 4);
    from_file.insert(from_file.end(), solver.begin(), solver.end());
    const ProcessResult planned = run_tool("solve", from_file);
    EXPECT_EQ(planned.exit_status, 0) << name;
    EXPECT_EQ(planned.out, read_file(path(name + ".plan"))) << name;
  }
}

TEST_F(BenchmarkProblem, BothProgramsRefuseTooFewUsableRowsWithTheSameCounts) {
  const std::string map = write("m.map", map_text(5, 6, "......\n.@@@..\n......\n@.....\n......\n"));
  const std::string rows =
      "0\tm\t6\t5\t1\t2\t3\t2\t2\n"   // usable
      "0\tm\t6\t5\t0\t0\t3\t0\t3\n"   // a corner package never moves
      "0\tm\t6\t5\t1\t2\t0\t4\t5\n"   // the package cell of the first row
      "0\tm\t6\t5\t3\t4\t3\t0\t4\n";  // the bottom row: never leaves it
  struct Case {
    std::string scenario;
    // When absent, the import is not run and the solve gets no --agents.
    std::optional<std::string> agents;
    std::string message;  // after "PROGRAM: ", with SCEN for the scenario's path; "" for robots placed
  };
  const Case cases[] = {
      {"version 1\n" + rows, "2",
       "cannot place 2 robots from the 4 rows of SCEN: 1 row can be placed; 2 whose package can never reach its goal "
       "on the empty map, 1 whose package or goal cell is an earlier row's"},
      {"version 1\n0\tm\t6\t5\t0\t0\t3\t0\t3\n0\tm\t6\t5\t3\t4\t3\t0\t4\n", std::nullopt,
       "cannot place any robot from the 2 rows of SCEN: 0 rows can be placed; 2 whose package can never reach its "
       "goal on the empty map"},
      {"version 1\n\n", "1", "cannot place 1 robot from the 0 rows of SCEN: 0 rows can be placed"},
      {"version 1\n" + rows + "0\tm\t6\t5\t9\t2\t3\t2\t2\n", "2",
       "SCEN:6:9: the start x 9 is outside the map's 6 columns"},
      {"version 1\n" + rows + "0\tm\t6\t5\t9\t2\t3\t2\t2\n", "1", ""},
  };
  for (const auto& c : cases) {
    const std::string scenario = write("m.scen", c.scenario);
    std::string message = c.message;
    // The path is known only once the scenario is written, so it is filled in here. A message
    // holds the placeholder at most once.
    if (const size_t at = message.find("SCEN"); at != std::string::npos) message.replace(at, 4, scenario);
    std::vector<std::string> agents;
    if (c.agents) agents = {"--agents", *c.agents};
    if (c.agents) {
      std::vector<std::string> arguments{map, "--scen", scenario};
      arguments.insert(arguments.end(), agents.begin(), agents.end());
      const ProcessResult imported = run_tool("import", arguments);
      EXPECT_EQ(imported.exit_status, message.empty() ? 0 : 2) << c.message;
      EXPECT_EQ(imported.err, message.empty() ? "" : "pushplan-import: " + message + "\n");
    }
    std::vector<std::string> arguments{"--map", map, "--scen", scenario, "--stats", path("s.csv"), "--quiet"};
    arguments.insert(arguments.end(), agents.begin(), agents.end());
    const ProcessResult solved = run_tool("solve", arguments);
    // The same refusal ends the import with 2 and the solve with 3, which keeps 2 for mistakes on
    // its command line.
    EXPECT_EQ(solved.exit_status, message.empty() ? 0 : 3) << c.message;
    EXPECT_EQ(solved.err, message.empty() ? "" : "pushplan-solve: " + message + "\n");
    if (message.empty()) continue;
    EXPECT_EQ(solved.out, "") << c.message;
    // A refused scenario is a bad input row of its own.
    const std::vector<std::string> row = last_row_fields(read_file(path("s.csv")));
    EXPECT_EQ(row[0], c.agents ? "m.scen:" + *c.agents : "m.scen") << c.message;
    EXPECT_EQ(row[3], "bad input") << c.message;
  }
}

TEST_F(BenchmarkProblem, MapLettersChooseWhichCellsBlock) {
  struct Case {
    std::string rows;
    std::string letters;  // "" for the default
    std::string grid;     // the problem's rows, "." free and "#" blocked, or the refusal after "MAP:"
  };
  const Case cases[] = {
      {"..GS\n@OTW\n", "", "..../####"},
      {"..GS\n@OTW\n", "benchmark", "..../####"},
      {"..GS\n@OTW\n", "competition", "..../#.#."},
      {".ES.\n@xT#\n", "competition", "..../#.#."},
      {".ES.\n@xT#\n", "",
       "5:2: `E` is not a map character (free: . G S, blocked: @ O T W); a map where only @ and T block is read "
       "with --map-letters competition"},
      {"....\n.#..\n", "", "6:2: `#` is not a map character (free: . G S, blocked: @ O T W)"},
      {"....\n. ..\n", "competition",
       "6:2: ` ` is not a map character (blocked: @ T, free: any other printable character)"},
  };
  for (const auto& c : cases) {
    const std::string map = write("l.map", map_text(2, 4, c.rows));
    // The one robot stands still on the top left cell.
    const std::string scenario = write("l.scen", "version 1\n0\tl.map\t4\t2\t0\t0\t0\t0\t0\n");
    std::vector<std::string> letters;
    // The default is tested by leaving the option out, apart from the case that names benchmark
    // outright.
    if (!c.letters.empty()) letters = {"--map-letters", c.letters};
    std::vector<std::string> import_arguments{map, "--scen", scenario, "--agents", "1"};
    import_arguments.insert(import_arguments.end(), letters.begin(), letters.end());
    const ProcessResult imported = run_tool("import", import_arguments);
    std::vector<std::string> solve_arguments{"--map", map, "--scen", scenario, "--quiet"};
    solve_arguments.insert(solve_arguments.end(), letters.begin(), letters.end());
    const ProcessResult solved = run_tool("solve", solve_arguments);
    // A grid is written with dots, hashes and slashes, so a colon marks the expected text as a
    // refusal.
    if (c.grid.find(':') != std::string::npos) {
      EXPECT_EQ(imported.exit_status, 2) << c.rows;
      EXPECT_EQ(imported.err, "pushplan-import: " + map + ":" + c.grid + "\n");
      EXPECT_EQ(solved.exit_status, 3) << c.rows;
      EXPECT_EQ(solved.err, "pushplan-solve: " + map + ":" + c.grid + "\n");
      continue;
    }
    ASSERT_EQ(imported.exit_status, 0) << c.rows << ": " << imported.err;
    // Throws if the import's output does not parse, which fails the test.
    const Input input = std::get<Input>(parse_input(imported.out));
    std::string grid;
    for (const auto& grid_row : input.grid) {
      if (!grid.empty()) grid += "/";
      for (const auto& cell : grid_row) grid += cell;
    }
    EXPECT_EQ(grid, c.grid) << c.rows << " " << c.letters;
    EXPECT_EQ(solved.exit_status, 0) << c.rows << ": " << solved.err;
  }

  // The competition's warehouse: only its `@` cells block, its `E` and `S` cells are free.
  const std::string warehouse = (MAPS / "warehouse_long_corridor_large.map").string();
  const ProcessResult refused = run_tool("import", {warehouse, "--robots", "1"});
  EXPECT_EQ(refused.exit_status, 2);
  const ProcessResult read = run_tool("import", {warehouse, "--robots", "1", "--map-letters", "competition"});
  ASSERT_EQ(read.exit_status, 0) << read.err;
  const std::vector<std::string> rows = map_rows(read_file(warehouse));
  const Input input = std::get<Input>(parse_input(read.out));
  // Has to hold before the loop below, which indexes the imported grid by the map's row numbers.
  ASSERT_EQ(input.grid.size(), rows.size());
  size_t differences = 0, free = 0;
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) {
      free += competition_free(rows[y][x]) ? 1 : 0;
      // Counts a cell that is free on one side and blocked on the other, whichever way round.
      differences += (input.grid[y][x] == ".") != competition_free(rows[y][x]) ? 1 : 0;
    }
  EXPECT_EQ(differences, 0u);
  // The total, 38643, is fixed apart from the comparison above, so rows lost alike by the helper
  // and the import would still show.
  EXPECT_EQ(free, 10147u + 352u + 28144u);  // its `.`, `E` and `S` cells
}

// The whole error line is matched, so changing a message's wording or its closing hint means
// changing this table as well.
TEST_F(BenchmarkProblem, SolveRefusesOptionsThatDoNotGoTogether) {
  const std::string map = write("m.map", map_text(1, 3, "...\n"));
  const std::string scenario = write("m.scen", "version 1\n");
  const std::string problem = write("p.json", "{\"grid\":[[\".\"]],\"tasks\":[]}");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--map", map}, "--map FILE and --scen FILE go together"},
      {{"--scen", scenario, "--agents", "2"}, "--map FILE and --scen FILE go together"},
      {{"-i", problem, "--map", map, "--scen", scenario},
       "-i reads a problem document and --map with --scen makes one: give one of the two"},
      {{"-i", problem, "--agents", "2"}, "--agents K goes with --map FILE --scen FILE"},
      {{"-i", problem, "--map-letters", "competition"}, "--map-letters goes with --map FILE"},
      {{"--map", map, "--scen", scenario, "--agents", "0"}, "--agents needs a whole number from 1 to 1000000, not '0'"},
      {{"--map", map, "--scen", scenario, "--map-letters", "movingai"},
       "--map-letters needs benchmark or competition, not 'movingai'"},
      {{"--map", "", "--scen", scenario}, "--map needs a file name, not an empty one"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = run_tool("solve", c.arguments);
    // Status 2 rather than 3 shows that the command line was refused, not the contents of the
    // files it names.
    EXPECT_EQ(result.exit_status, 2) << c.message;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "pushplan-solve: " + c.message + " (see pushplan-solve --help)\n");
  }
}

}  // namespace
