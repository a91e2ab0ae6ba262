// The plan document reader: what it accepts reads back into the writer's exact
// bytes, and every rejection names its position.
#include <gtest/gtest.h>

#include <string>

#include "checker/plan_reader.h"
#include "documents/output.h"

namespace {

// Feeds literal texts to read_plan, which returns either an Output or a PlanReadError, with no
// file or process involved. An accepted plan goes through write_output and is compared with a
// compact text; a refused one goes through render_plan_read_error and is compared with the full
// message. Together the two tables mark the border between what the reader refuses itself and what
// it passes on, such as an empty path or a repeated robot.
struct AcceptCase {
  const char* name;
  std::string text;
  std::string compact;  // write_output of what was read
};

TEST(PlanReader, ReadsBackTheWritersBytes) {
  const AcceptCase cases[] = {
      {"no plan", R"({"results":null})", R"({"results":null})"},
      {"no robots", R"({"results":{}})", R"({"results":{}})"},
      {"two robots in document order", R"({"results":{"1":[[[0,0],[0,0]]],"0":[[[1,0],[1,1]],[[1,1],[1,2]]]}})",
       R"({"results":{"1":[[[0,0],[0,0]]],"0":[[[1,0],[1,1]],[[1,1],[1,2]]]}})"},
      {"white space everywhere", " {\n \"results\" : {\r\n\t\"0\" : [ [ [ 1 , 2 ] , [ 3 , 4 ] ] ] } }\n ",
       R"({"results":{"0":[[[1,2],[3,4]]]}})"},
      {"extreme and negative numbers", R"({"results":{"0":[[[-2147483648,2147483647],[-0,0]]]}})",
       R"({"results":{"0":[[[-2147483648,2147483647],[0,0]]]}})"},
      {"escaped key", R"({"results":{"\u0031\u0030":[[[0,0],[0,0]]]}})", R"({"results":{"10":[[[0,0],[0,0]]]}})"},
      {"duplicate keys are kept for the checker", R"({"results":{"0":[],"0":[]}})", R"({"results":{"0":[],"0":[]}})"},
      {"empty path is kept for the checker", R"({"results":{"0":[]}})", R"({"results":{"0":[]}})"},
  };
  for (const auto& c : cases) {
    const auto read = read_plan(c.text);
    // A refusal ends the test here with the case name and the reader's own message, before
    // std::get<Output> could throw on the wrong alternative.
    ASSERT_TRUE(std::holds_alternative<Output>(read))
        << c.name << ": " << render_plan_read_error(std::get<PlanReadError>(read));
    EXPECT_EQ(write_output(std::get<Output>(read)), c.compact) << c.name;
  }
}

TEST(PlanReader, DecodesEscapesInKeys) {
  const auto read = read_plan(R"({"results":{"a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00":[]}})");
  ASSERT_TRUE(std::holds_alternative<Output>(read));
  EXPECT_EQ((*std::get<Output>(read).results)[0].key, "a\"\\/\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80");
}

// The texts have no separate name, so a failing case is reported by its input.
struct RejectCase {
  std::string text;
  std::string rendered;
};

TEST(PlanReader, NamesEveryRejectionWithItsPosition) {
  // Columns start at 1 and start again on each line. A text that breaks off is reported one past
  // its last character: `{\"results\":null` has 15, so column 16. A number out of range is named
  // at its first digit or sign, a lone surrogate at its backslash, and a step with a third cell at
  // the comma before that cell. 2147483648 is refused here, while 2147483647 stands among the
  // accepted numbers above, which fixes both sides of the 32-bit limit.
  const RejectCase cases[] = {
      {"", "line 1, column 1: expected `{` opening the plan document, found the end of the text"},
      {"[]", "line 1, column 1: expected `{` opening the plan document, found `[`"},
      {"{}", "line 1, column 2: the plan document has no member `results`"},
      {R"({"result":null})", "line 1, column 2: unknown member \"result\": a plan document holds only `results`"},
      {R"({"results":null,"results":null})", "line 1, column 17: duplicate member `results`"},
      {R"({"results" null})", "line 1, column 12: expected `:` after a member name, found `n`"},
      {R"({"results":nul})", "line 1, column 12: expected `null` or `{` as the value of `results`, found `n`"},
      {R"({"results":[]})", "line 1, column 12: expected `null` or `{` as the value of `results`, found `[`"},
      {R"({"results":null)", "line 1, column 16: expected `,` or `}` in the plan document, found the end of the text"},
      {R"({"results":null} x)", "line 1, column 18: unexpected text after the plan document: `x`"},
      {R"({"results":{0:[]}})", "line 1, column 13: expected `\"` opening a robot number, found `0`"},
      {R"({"results":{"0":[] "1":[]}})", "line 1, column 20: expected `,` or `}` in the results, found `\"`"},
      {R"({"results":{"0":{}}})", "line 1, column 17: expected `[` opening a robot's path, found `{`"},
      {R"({"results":{"0":[[0,0]]}})", "line 1, column 19: expected `[` opening a cell [row, column], found `0`"},
      {R"({"results":{"0":[[[0,0]]]}})",
       "line 1, column 24: a step holds exactly two cells, the robot's and its package's"},
      {R"({"results":{"0":[[[0,0],[0,0],[0,0]]]}})",
       "line 1, column 30: a step holds exactly two cells, the robot's and its package's"},
      {R"({"results":{"0":[[[0],[0,0]]]}})", "line 1, column 21: a cell holds exactly two numbers, [row, column]"},
      {R"({"results":{"0":[[[0,0,0],[0,0]]]}})", "line 1, column 23: a cell holds exactly two numbers, [row, column]"},
      {R"({"results":{"0":[[[1.5,0],[0,0]]]}})",
       "line 1, column 20: a cell coordinate must be a whole number, found `1.5`"},
      {R"({"results":{"0":[[[1e2,0],[0,0]]]}})",
       "line 1, column 20: a cell coordinate must be a whole number, found `1e2`"},
      {R"({"results":{"0":[[[2147483648,0],[0,0]]]}})",
       "line 1, column 20: the coordinate `2147483648` does not fit a 32-bit integer"},
      {R"({"results":{"0":[[[-2147483649,0],[0,0]]]}})",
       "line 1, column 20: the coordinate `-2147483649` does not fit a 32-bit integer"},
      {R"({"results":{"0":[[["1",0],[0,0]]]}})",
       "line 1, column 20: expected a number (a cell coordinate), found `\"`"},
      {R"({"results":{"0":[[[-,0],[0,0]]]}})", "line 1, column 20: expected a number (a cell coordinate), found `-`"},
      {R"({"results":{"0":[[[1.,0],[0,0]]]}})", "line 1, column 22: a number needs a digit after its decimal point"},
      {"{\"results\":{\"\x01\":[]}}", "line 1, column 14: a control character stands unescaped in a string"},
      {R"({"results":{"\x":[]}})", "line 1, column 14: invalid escape in a string"},
      {R"({"results":{"\u12":[]}})", "line 1, column 18: a `\\u` escape needs four hexadecimal digits"},
      {R"({"results":{"\udc00":[]}})", "line 1, column 14: a `\\u` escape holds a lone low surrogate"},
      {R"({"results":{"\ud800x":[]}})",
       "line 1, column 14: a `\\u` escape holds a high surrogate without its low half"},
      {R"({"results":{"0)", "line 1, column 15: the text ends inside a string"},
      {"{\n  \"results\": {\n    \"0\": x", "line 3, column 10: expected `[` opening a robot's path, found `x`"},
      {"{\"results\":\x80}", "line 1, column 12: expected `null` or `{` as the value of `results`, found byte 0x80"},
  };
  for (const auto& c : cases) {
    const auto read = read_plan(c.text);
    // Stops at the first text that is wrongly accepted, because the variant then holds no error to
    // render.
    ASSERT_TRUE(std::holds_alternative<PlanReadError>(read)) << c.text;
    EXPECT_EQ(render_plan_read_error(std::get<PlanReadError>(read)), c.rendered) << c.text;
  }
}

}  // namespace
