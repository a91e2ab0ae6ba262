/*
 * Runs the lifelong planner on small maps and holds its logs against the independent checker. A
 * log travels from run_lifelong through log_document and read_lifelong_log into a
 * LifelongLogDocument, which must first pass check_lifelong_log unchanged. Tests then damage a
 * copy, or write the steps by hand, and expect a sentence in place of a LogSummary. Later tests
 * feed malformed logs, problem files and map texts to the readers, which answer refusals with a
 * string in the same way.
 */
#include <gtest/gtest.h>

#include "checker/lifelong_log.h"
#include "lifelong/lifelong.h"
#include "lifelong/lifelong_problems.h"
#include "lifelong/run_log.h"

using namespace lifelong_test;

namespace {

// Four rows of six open cells. Logs number cells as row * 6 + column, so (1, 1) is 7.
const std::vector<std::string> ROOM = {"......", "......", "......", "......"};

// One damage to a valid log. The change is a plain function pointer, so its lambda can capture
// nothing and works only on the document passed in.
struct Tampering {
  const char* name;
  void (*change)(LifelongLogDocument&);
  // Empty words are found in every string, so such a case demands a refusal but leaves its wording
  // open.
  const char* words;  // in the checker's sentence
};

TEST(LifelongLogCheck, FindsEveryKindOfBrokenStep) {
  const CompetitionProblem problem =
      load({ROOM, {{0, 0}, {3, 5}}, {{{1, 1}, {1, 4}}, {{2, 4}, {2, 1}}, {{3, 2}, {0, 2}}}, 1.0}, "check");
  LifelongOptions options;
  options.steps = 40;
  // With the time limit cleared, planning is bounded by the expansion count set below, not by how
  // fast the machine is.
  options.step_seconds.reset();
  options.step_expansions = 10000;
  auto read = read_lifelong_log(log_document(run_lifelong(problem, options)));
  ASSERT_TRUE(std::holds_alternative<LifelongLogDocument>(read));
  const LifelongLogDocument good = std::get<LifelongLogDocument>(read);
  // The untouched log has to pass; otherwise the refusals below could come from something other
  // than the tampering.
  ASSERT_TRUE(std::holds_alternative<LogSummary>(check_lifelong_log(problem, good)));

  const std::vector<Tampering> cases = {
      {"a jump", [](LifelongLogDocument& log) { log.steps[1][0] = log.steps[0][0] + 2; }, "jumps"},
      {"a wrong start", [](LifelongLogDocument& log) { log.steps[0][0] = 1; }, "start"},
      {"a package that never appeared",
       [](LifelongLogDocument& log) {
         for (auto& event : log.events)
           if (event.kind == "appeared") event.kind = "revealed";
       },
       ""},
      {"a delivery not made",
       [](LifelongLogDocument& log) {
         for (auto& event : log.events)
           if (event.kind == "delivered") event.kind = "visited";
       },
       ""},
      {"figures that claim more", [](LifelongLogDocument& log) { log.tasks_finished += 1; }, "claim"},
      {"a task revealed out of order",
       [](LifelongLogDocument& log) {
         // Only the event's task number changes: task 1's reveal now names task 2, while the steps
         // stay as planned.
         for (auto& event : log.events)
           if (event.kind == "revealed" && event.task == 1) event.task = 2;
       },
       ""},
  };
  for (const Tampering& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh copy, so damages never add up.
    LifelongLogDocument bad = good;
    c.change(bad);
    auto checked = check_lifelong_log(problem, bad);
    ASSERT_TRUE(std::holds_alternative<std::string>(checked));
    EXPECT_NE(std::get<std::string>(checked).find(c.words), std::string::npos) << std::get<std::string>(checked);
  }
}

TEST(LifelongLogCheck, FindsCollisionsAndSwaps) {
  // On a single row the cell number equals the column, and with no tasks the packages stay at -1
  // throughout.
  const CompetitionProblem problem = load({{"...."}, {{0, 0}, {0, 2}}, {}, 1.0}, "collide");
  struct Case {
    // Each row lists robot 0, its package, robot 1, its package. In the swap case the robots go
    // from cells 1 and 2 to 2 and 1, never sharing a cell at any step, so comparing positions
    // within one step would not reveal it.
    std::vector<std::vector<int32_t>> steps;
    const char* words;
  };
  const std::vector<Case> cases = {
      {{{0, -1, 2, -1}, {1, -1, 1, -1}}, "both hold (0, 1)"},
      {{{0, -1, 2, -1}, {1, -1, 2, -1}, {2, -1, 1, -1}}, "swap"},
      {{{0, -1, 2, -1}, {1, -1, 3, -1}, {2, -1, 3, -1}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    LifelongLogDocument log{1, 4, 2, c.steps, {}, -1, -1};
    auto checked = check_lifelong_log(problem, log);
    // Here empty words mean the log must be accepted, unlike in the tampering table above.
    if (std::string(c.words).empty()) {
      EXPECT_TRUE(std::holds_alternative<LogSummary>(checked));  // following a robot that leaves is no collision
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<std::string>(checked));
    EXPECT_NE(std::get<std::string>(checked).find(c.words), std::string::npos) << std::get<std::string>(checked);
  }
}

TEST(LifelongLogCheck, RefusesAPushThatDoesNotGoStraight) {
  // One robot pushes its package east along the top row; the log then bends the push.
  const CompetitionProblem problem = load({ROOM, {{0, 0}}, {{{0, 1}, {0, 4}}}, 1.0}, "bend");
  LifelongOptions options;
  options.steps = 6;
  options.step_seconds.reset();
  options.step_expansions = 10000;
  auto read = read_lifelong_log(log_document(run_lifelong(problem, options)));
  LifelongLogDocument log = std::get<LifelongLogDocument>(read);
  ASSERT_TRUE(std::holds_alternative<LogSummary>(check_lifelong_log(problem, log)));
  ASSERT_EQ(log.steps[1][0], 1);  // the first push: robot onto (0, 1), package onto (0, 2)
  ASSERT_EQ(log.steps[1][1], 2);
  // Cell 7 lies directly below (0, 1), where the package stood. It therefore still moves a single
  // cell and is no jump, but it goes south while the robot steps east from 0 to 1.
  log.steps[1][1] = 1 * 6 + 1;  // the package goes down instead
  auto checked = check_lifelong_log(problem, log);
  ASSERT_TRUE(std::holds_alternative<std::string>(checked));
  EXPECT_NE(std::get<std::string>(checked).find("pushes its package"), std::string::npos);
}

TEST(LifelongLogCheck, ReadsOnlyWellFormedLogs) {
  // In order: no text, an array at the top level, an object with steps alone, and an event of just
  // two entries.
  for (const char* text : {"", "[]", "{\"steps\":[]}", "{\"steps\":[[1,-1]],\"events\":[[0,\"x\"]]}"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(std::holds_alternative<std::string>(read_lifelong_log(text)));
  }
}

TEST(CompetitionFiles, RefuseWhatTheyCannotRead) {
  EXPECT_TRUE(std::holds_alternative<std::string>(read_competition_problem("/nonexistent/problem.json")));
  // The task's goal (9, 9) lies outside the four by six room, so the file is well formed but its
  // content is refused.
  const std::string path = write_problem({ROOM, {{0, 0}}, {{{0, 1}, {9, 9}}}, 1.0}, "off-map");
  auto read = read_competition_problem(path);
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_NE(std::get<std::string>(read).find("off the map"), std::string::npos);
  // The map is read as pushplan-solve --map-letters competition reads it, with the same messages.
  const std::pair<const char*, const char*> refused[] = {
      {"type octile\nheight 2\nwidth 3\nmap\n...\n", "m.map:6: the text ends after 1 of the 2 map rows"},
      {"type octile\nheight 1\nwidth 3\nmap\n..\n", "m.map:5: map row 0 holds 2 cells, but the width is 3"},
      {"height x\nwidth 3\nmap\n...\n", "m.map:1: expected `type octile`"},
      {"type octile\nheight 1\nwidth 3\nmap\n.\t.\n", "m.map:5:2: the byte 0x09 is not a map character"},
      {"type octile\nheight 1\nwidth 3\nmap\n....\n", "m.map:5: map row 0 holds 4 cells"},
  };
  for (const auto& [map, message] : refused) {
    SCOPED_TRACE(map);
    auto parsed = parse_competition_map(map, "m.map");
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test and the message may continue after the expected part.
    EXPECT_EQ(std::get<std::string>(parsed).rfind(message, 0), 0u) << std::get<std::string>(parsed);
  }
  // E and S count as free like the dot, while T is blocked like @, which gives 1, 0, 1, 1, 0.
  auto parsed = parse_competition_map("type octile\nheight 1\nwidth 5\nmap\n.@EST\n", "m.map");
  ASSERT_TRUE(std::holds_alternative<CompetitionMap>(parsed)) << std::get<std::string>(parsed);
  EXPECT_EQ(std::get<CompetitionMap>(parsed).free, (std::vector<uint8_t>{1, 0, 1, 1, 0}));
}

}  // namespace
