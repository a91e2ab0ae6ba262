// The public documents: a written problem reads back as the same problem and
// the executable plans it as it plans the original; a bitmap is written as
// rows of "#" and "."; cell strings keep every character through the round trip,
// and a byte that is not UTF-8 comes back as U+FFFD, leaving its cell free.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pushplan/pushplan.h"
#include "support/process_runner.h"

namespace fs = std::filesystem;

namespace {

// A refused document is recorded as a failure that does not stop the test; std::get then throws
// std::bad_variant_access, so no caller goes on with a problem that was not read.
pushplan::Problem read(const std::string& json) {
  auto read = pushplan::read_problem(json);
  if (auto* error = std::get_if<pushplan::Error>(&read)) ADD_FAILURE() << error->description << "\n" << json;
  return std::get<pushplan::Problem>(read);
}

std::string planned_by_executable(const std::string& document) {
  ProcessOptions options;
  options.input = document;
  return run_child(PUSHPLAN_BIN, options).out;
}

TEST(Documents, AWrittenProblemIsPlannedAsTheOriginal) {
  for (const auto& entry : fs::directory_iterator(fs::path(PUSHPLAN_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".json") continue;
    const std::string original = read_file(entry.path().string());
    const std::string written = pushplan::write_problem(read(original));
    // Compared with the first written text, not with the original, whose layout may differ:
    // writing, reading and writing again must change nothing.
    EXPECT_EQ(pushplan::write_problem(read(written)), written) << entry.path();
    EXPECT_EQ(planned_by_executable(written), planned_by_executable(original)) << entry.path();
  }
}

TEST(Documents, WritesABitmapAsRowsAndPackagesOnlyWhereHeld) {
  pushplan::Problem problem;
  // The bitmap runs row by row, three cells to a row: entry 1 is row 0, column 1, and entry 5 is
  // row 1, column 2.
  problem.grid = pushplan::BlockedBitmap{2, 3, {0, 1, 0, 0, 0, 1}};
  // The second task has no package, and the text expected below leaves that key out instead of
  // writing null.
  problem.tasks = {{{1, 0}, pushplan::Cell{1, 1}, {0, 2}}, {{0, 0}, std::nullopt, {0, 0}}};
  EXPECT_EQ(pushplan::write_problem(problem),
            R"({"grid":[[".","#","."],[".",".","#"]],"tasks":[{"robot":[1,0],"package":[1,1],"goal":[0,2]},)"
            R"({"robot":[0,0],"goal":[0,0]}]})");
}

TEST(Documents, CellStringsKeepEveryCharacter) {
  pushplan::Problem problem;
  // The length 4 keeps the NUL byte in the string; built from the literal alone, it would end
  // before it.
  const std::string cells[] = {"a\"b", "back\\slash", std::string("nul\0", 4) + "\x01\x1f", "\xc3\xa9t\xc3\xa9", "#"};
  problem.grid = pushplan::GridRows{{std::begin(cells), std::end(cells)}};
  problem.tasks = {{{0, 0}, std::nullopt, {0, 0}}};
  const pushplan::Problem back = read(pushplan::write_problem(problem));
  EXPECT_EQ(std::get<pushplan::GridRows>(back.grid), std::get<pushplan::GridRows>(problem.grid));
}

TEST(Documents, ABytePastUtf8IsWrittenAsAReplacementCharacter) {
  const std::string replacement = "\xef\xbf\xbd";
  // Bytes outside a valid sequence are replaced one by one: the overlong pair gives two
  // characters, the surrogate three, the value above U+10FFFF four. A lead byte cut short costs
  // only itself, so the z after 0xE9 stays.
  const struct {
    std::string cell;
    std::string read_back;
  } cases[] = {
      {"\xff", replacement},
      {"#\xff", "#" + replacement},
      {"\xc3", replacement},
      {"a\xc3\xa9\xe9z", "a\xc3\xa9" + replacement + "z"},
      {"\xc0\xaf", replacement + replacement},
      {"\xed\xa0\x80", replacement + replacement + replacement},
      {"\xf4\x90\x80\x80", replacement + replacement + replacement + replacement},
      {"\xf0\x9f\x98\x80\x80", "\xf0\x9f\x98\x80" + replacement},
      {"#", "#"},
  };
  for (const auto& [cell, read_back] : cases) {
    pushplan::Problem problem;
    problem.grid = pushplan::GridRows{{cell}};
    problem.tasks = {{{0, 0}, std::nullopt, {0, 0}}};
    const pushplan::Problem back = read(pushplan::write_problem(problem));
    EXPECT_EQ(std::get<pushplan::GridRows>(back.grid), pushplan::GridRows{{read_back}}) << cell;
  }
}

TEST(Documents, ACellPastUtf8StaysFree) {
  pushplan::Problem problem;
  // The second row is all walls, so the package must go along row 0 from column 1 to 3; were
  // either odd cell read as a wall, the way would be shut.
  problem.grid = pushplan::GridRows{{".", "#\xff", "\xed\xa0\x80", "."}, {"#", "#", "#", "#"}};
  problem.tasks = {{{0, 0}, pushplan::Cell{0, 1}, {0, 3}}};
  pushplan::Problem free = problem;
  free.grid = pushplan::GridRows{{".", ".", ".", "."}, {"#", "#", "#", "#"}};
  const std::string planned = planned_by_executable(pushplan::write_problem(free));
  EXPECT_EQ(planned_by_executable(pushplan::write_problem(problem)), planned);
  // Equal answers alone would also fit two runs that both gave no results.
  EXPECT_NE(planned, "{\"results\":null}\n");
}

}  // namespace
