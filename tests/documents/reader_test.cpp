// The input reader: accepted documents and what they hold, and for rejected
// ones the exact message with its line and column, written "message @L:C".
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "documents/input.h"

namespace {

// Folds both results of parse_input into one string, so a table can compare message, line and
// column at once. The parsed Input is dropped here; tests that look at its contents call
// parse_input themselves.
std::string outcome(std::string_view text) {
  const auto parsed = parse_input(text);
  // get_if gives null when the variant holds an Input. Otherwise the pointer refers into `parsed`,
  // which therefore has to stay a named local until the string is built.
  if (const auto* error = std::get_if<ParseError>(&parsed))
    return error->message + " @" + std::to_string(error->line) + ":" + std::to_string(error->column);
  return "accepted";
}

// Both views point at string literals in the tables below, so they stay valid for the whole run. A
// view of a temporary std::string would dangle.
struct Rejection {
  std::string_view text;
  std::string_view expected;
};

// Takes whole documents, unlike the Placed tables, whose values are first wrapped by a helper.
// EXPECT keeps going after a mismatch, so one run shows all the failing rows. A row may also
// expect "accepted".
void expect_rejections(const std::vector<Rejection>& cases) {
  for (const auto& c : cases) EXPECT_EQ(outcome(c.text), c.expected) << "text: " << c.text;
}

// Places a value where the reader wants one coordinate: column 23 is its first byte.
std::string as_coordinate(std::string_view number) {
  // The value lands in the `robot` list of a single task in array form. Text with commas becomes
  // several coordinates, which AcceptsCoordinatesOfThirtyTwoBits relies on.
  return R"({"grid":[],"tasks":[[[)" + std::string(number) + R"(],null,[]]]})";
}

// Places a value as the first cell of the grid: column 11 is its first byte.
std::string as_cell(std::string_view cell, bool cut = false) {
  // With `cut` the closing brackets are left out, so the value's last byte is the last byte of the
  // document and end-of-text errors can be provoked.
  return R"({"grid":[[)" + std::string(cell) + (cut ? "" : R"(]],"tasks":[]})");
}

// Places a value as an unknown member: column 27 is its first byte.
std::string as_unknown(std::string_view value, bool cut = false) {
  // `grid` and `tasks` come first and are complete, so no missing field can hide the result: what
  // is reported comes from the value of `x` or the brace after it.
  return R"({"grid":[],"tasks":[],"x":)" + std::string(value) + (cut ? "" : "}");
}

// A value to be wrapped by one of the as_ helpers. The expected column counts from the start of
// the wrapped document, so changing a helper's prefix shifts the columns in each table that uses
// it.
struct Placed {
  std::string_view value;
  std::string_view expected;
  bool cut = false;  // the text ends right after the value
};

// A record may be an object with its members in any order or an array in fixed order: grid, tasks
// for the document and robot, package, goal for a task. In the object form a missing package means
// the same as null.
TEST(Reader, ReadsBothRecordFormsAlike) {
  const char* texts[] = {
      R"([[["."]],[[[0,0],null,[1,1]]]])",
      R"({"tasks":[{"goal":[1,1],"robot":[0,0]}],"grid":[["."]]})",
      R"({"tasks":[{"goal":[1,1],"package":null,"robot":[0,0]}],"grid":[["."]]})",
      " \t\r\n{ \"grid\" : [ [ \".\" ] ] , \"tasks\" : [ [ [ 0 , 0 ] , null , [ 1 , 1 ] ] ] } \n\n ",
  };
  for (const char* text : texts) {
    const auto parsed = parse_input(text);
    // ASSERT leaves the test at once; std::get on the wrong alternative would throw and lose the
    // message with the actual error.
    ASSERT_TRUE(std::holds_alternative<Input>(parsed)) << text << " -> " << outcome(text);
    const Input& input = std::get<Input>(parsed);
    EXPECT_EQ(input.grid, (GridRows{{"."}})) << text;
    // The size must be asserted before tasks[0] is read, since indexing an empty vector is
    // undefined.
    ASSERT_EQ(input.tasks.size(), 1u) << text;
    EXPECT_EQ(input.tasks[0].robot, (std::vector<int32_t>{0, 0})) << text;
    EXPECT_FALSE(input.tasks[0].package.has_value()) << text;
    EXPECT_EQ(input.tasks[0].goal, (std::vector<int32_t>{1, 1})) << text;
  }
}

// Coordinate lists are kept as they come, whatever their length: three numbers, one or none are
// accepted here. A check for exactly two coordinates is not part of reading.
TEST(Reader, KeepsValuesAndOrderOfTasks) {
  // The first task repeats the unknown member `x`, which is allowed because duplicates are
  // reported for known fields. The second uses the array form, and the third lists its fields out
  // of order to show that they are stored by name.
  const auto parsed =
      parse_input(R"({"x":[1,{"y":null}],"grid":[[".","#"],[],["a\"b\\\u00e9\ud83d\ude00\u0000"]],"tasks":[)"
                  R"({"robot":[2147483647,-2147483648],"package":[3,4,5],"goal":[],"x":1,"x":2},)"
                  R"([[],[],[-1]],)"
                  R"({"package":null,"goal":[7],"robot":[8]}]})");
  ASSERT_TRUE(std::holds_alternative<Input>(parsed));
  const Input& input = std::get<Input>(parsed);
  // The cell ends in a NUL byte, so its length is given: four ASCII bytes, two for U+00E9, four
  // for U+1F600 and the NUL make 11. Built from the pointer alone, the string would stop before
  // the NUL.
  EXPECT_EQ(input.grid, (GridRows{{".", "#"}, {}, {std::string("a\"b\\\xc3\xa9\xf0\x9f\x98\x80\0", 11)}}));
  ASSERT_EQ(input.tasks.size(), 3u);
  // The smallest int32_t is written as a subtraction because 2147483648 by itself does not fit in
  // a 32-bit int.
  EXPECT_EQ(input.tasks[0].robot, (std::vector<int32_t>{2147483647, -2147483647 - 1}));
  EXPECT_EQ(input.tasks[0].package, (std::vector<int32_t>{3, 4, 5}));
  EXPECT_TRUE(input.tasks[0].goal.empty());
  // An empty package array is a package with no coordinates, not an absent one: the optional holds
  // an empty vector, whereas the null of the third task leaves it unset.
  EXPECT_EQ(input.tasks[1].package, std::vector<int32_t>{});
  EXPECT_EQ(input.tasks[1].goal, (std::vector<int32_t>{-1}));
  EXPECT_FALSE(input.tasks[2].package.has_value());
  EXPECT_EQ(input.tasks[2].robot, (std::vector<int32_t>{8}));
  EXPECT_EQ(input.tasks[2].goal, (std::vector<int32_t>{7}));
}

TEST(Reader, DecodesEscapesOfStrings) {
  struct Case {
    std::string_view cell;
    std::string decoded;
  };
  // A surrogate pair joins into one code point: D83D and DE00 give 0x10000 + 0x3D * 0x400 + 0x200
  // = U+1F600, four bytes in UTF-8. DBFF with DFFF reaches the last code point, U+10FFFF. A raw
  // 0x7F byte is accepted, as the forbidden control characters end at 0x1F.
  const Case cases[] = {
      {R"("a\u0062c")", "abc"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u00e9\u00E9")", "\xc3\xa9\xc3\xa9"},
      {R"("\u20ac")", "\xe2\x82\xac"},
      {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
      {R"("\uDBFF\uDFFF")", "\xf4\x8f\xbf\xbf"},
      {R"("\u0000")", std::string("\0", 1)},
      {"\"\x7f\xc3\xa9\"", "\x7f\xc3\xa9"},
      {R"("")", ""},
  };
  for (const auto& c : cases) {
    const std::string text = as_cell(c.cell);
    const auto parsed = parse_input(text);
    ASSERT_TRUE(std::holds_alternative<Input>(parsed)) << text << " -> " << outcome(text);
    EXPECT_EQ(std::get<Input>(parsed).grid, (GridRows{{c.decoded}})) << text;
  }
}

TEST(Reader, ComparesMemberNamesAfterDecodingThem) {
  const auto parsed = parse_input(R"({"gr\u0069d":[["."]],"t\u0061sks":[],"Grid":5,"grid ":5,"tasks\u0000":5})");
  ASSERT_TRUE(std::holds_alternative<Input>(parsed));
  EXPECT_EQ(std::get<Input>(parsed).grid, (GridRows{{"."}}));
  // An escaped name also counts as a duplicate of the plain one. The column counts the escape as
  // written: the second `grid` takes 11 bytes after the first 11, hence 22.
  expect_rejections({
      {R"({"grid":[],"gr\u0069d":[]})", "duplicate field `grid` @1:22"},
      {R"({"Grid":[],"tasks":[]})", "missing field `grid` @1:22"},
      {R"({"grid":[],"tasks":[{"robot":[],"go\u0061l":[],"\u0067oal":[]}]})", "duplicate field `goal` @1:58"},
  });
}

TEST(Reader, IgnoresUnknownMembersOfAnyShape) {
  // Skipped values are checked for form but not converted, so `1e999` and a lone surrogate pass
  // here although they fail as a coordinate and a cell. Names such as `grid` have no meaning
  // inside a skipped object, even when repeated.
  const char* values[] = {
      R"({"a":[1e999,[[[]]]]})",
      R"([1,-2.5e-3,"x",true,false,null,{},[],{"k":[{}]}])",
      R"("\ud800")",
      R"("\uDC00\u12aB")",
      "\"\x7f\"",
      "1E+2",
      "-0",
      "123456789012345678901234567890",
      "0e99999999999999999999",
      "1e-99999999999999999999",
      " [ 1 , { } , [ ] ] ",
      R"({"grid":5,"tasks":5,"grid":6})",
  };
  for (const char* value : values) EXPECT_EQ(outcome(as_unknown(value)), "accepted") << value;
  EXPECT_EQ(outcome(R"({"x":1,"x":2,"grid":[],"y":[],"tasks":[]})"), "accepted");
  // Known names belong to their own record: `grid` is a field of the document but an unknown
  // member inside a task.
  EXPECT_EQ(outcome(R"({"grid":[],"tasks":[{"robot":[],"goal":[],"grid":{"a":[]},"x":1,"x":[]}]})"), "accepted");
}

// Anything but white space after the document is reported at its own byte, so `x` after a blank is
// column 24 and without it column 23. A byte order mark is not white space and fails as the start
// of a value.
TEST(Reader, AcceptsTrailingWhiteSpaceOnly) {
  EXPECT_EQ(outcome("{\"grid\":[],\"tasks\":[]}  \n\n\t\r\n"), "accepted");
  expect_rejections({
      {R"({"grid":[],"tasks":[]} x)", "trailing characters @1:24"},
      {R"({"grid":[],"tasks":[]}x)", "trailing characters @1:23"},
      {R"({"grid":[],"tasks":[]}})", "trailing characters @1:23"},
      {"{\"grid\":[],\"tasks\":[]}\n\n,", "trailing characters @3:1"},
      {"\xef\xbb\xbf{\"grid\":[],\"tasks\":[]}", "expected value @1:1"},
  });
}

TEST(Reader, RejectsRecordsWithWrongFields) {
  // A missing field is noticed once the record closes, so the column is that of its `}`. Fields
  // are checked in a fixed order, grid before tasks and robot before goal, whatever order the text
  // has; package is optional and never reported missing.
  expect_rejections({
      {"{}", "missing field `grid` @1:2"},
      {R"({"grid":[]})", "missing field `tasks` @1:11"},
      {R"({"tasks":[]})", "missing field `grid` @1:12"},
      {R"({"tasks":[] })", "missing field `grid` @1:13"},
      {R"({"grid":[],"grid":[]})", "duplicate field `grid` @1:17"},
      {R"({"tasks":[],"tasks":[]})", "duplicate field `tasks` @1:19"},
      // The duplicate stands before the next non-blank byte, after a `}` that closes the record, or at the end.
      {R"({"grid":[],"grid"  :[]})", "duplicate field `grid` @1:19"},
      {R"({"grid":[],"grid"})", "duplicate field `grid` @1:18"},
      {"{\"grid\":[],\"grid\" \n }", "duplicate field `grid` @2:2"},
      {R"({"grid":[],"grid")", "duplicate field `grid` @1:17"},
      {R"({"grid":[],"grid" x)", "duplicate field `grid` @1:18"},
      // A schema error is found before any malformed text after it.
      {R"({"grid":[],"grid":[)", "duplicate field `grid` @1:17"},
      {R"({"grid":[],"tasks":[{}]})", "missing field `robot` @1:22"},
      {R"({"grid":[],"tasks":[{"robot":[]}]})", "missing field `goal` @1:32"},
      {R"({"grid":[],"tasks":[{"goal":[]}]})", "missing field `robot` @1:31"},
      {R"({"grid":[],"tasks":[{"package":[]}]})", "missing field `robot` @1:34"},
      {R"({"grid":[],"tasks":[{"robot":[],"robot":[]}]})", "duplicate field `robot` @1:39"},
      {R"({"grid":[],"tasks":[{"robot":[],"package":null,"package":[1,2]}]})", "duplicate field `package` @1:56"},
      {R"({"grid":[],"tasks":[{"robot":[],"goal":[],"goal":[]}]})", "duplicate field `goal` @1:48"},
  });
}

// Too few elements are counted at the closing bracket and give "invalid length". Too many are
// never counted: after the last field the next element is simply trailing characters.
TEST(Reader, RejectsArrayFormsOfWrongLength) {
  // In the array form the package cannot be left out, only set to null: `[[0,0],[1,1]]` has length
  // 2, with the second pair read as the package. Text that ends after the comma behind the last
  // field gives trailing characters, while after an earlier comma it gives the EOF error for a
  // value.
  expect_rejections({
      {"[]", "invalid length 0, expected struct Input with 2 elements @1:2"},
      {"[[]]", "invalid length 1, expected struct Input with 2 elements @1:4"},
      {"[ [] \n ]", "invalid length 1, expected struct Input with 2 elements @2:2"},
      {R"({"grid":[],"tasks":[[]]})", "invalid length 0, expected struct TaskInput with 3 elements @1:22"},
      {R"({"grid":[],"tasks":[[[0,0],[1,1]]]})", "invalid length 2, expected struct TaskInput with 3 elements @1:33"},
      {R"({"grid":[],"tasks":[[[],null]]})", "invalid length 2, expected struct TaskInput with 3 elements @1:29"},
      // After the last field only the closing bracket may follow.
      {R"({"grid":[],"tasks":[[[],null,[],[]]]})", "trailing characters @1:33"},
      {"[[],[],]", "trailing comma @1:8"},
      {"[[],[], \n ]", "trailing comma @2:2"},
      {"[[],[],5]", "trailing characters @1:8"},
      {"[[],[] 5]", "trailing characters @1:8"},
      {"[[],[],", "trailing characters @1:7"},
      {"[[],[],   ", "trailing characters @1:10"},
      {"[[],[]", "EOF while parsing a list @1:6"},
      {"[[] 5]", "expected `,` or `]` @1:5"},
      {"[[],]", "trailing comma @1:5"},
      {"[[],", "EOF while parsing a value @1:4"},
      {"[", "EOF while parsing a list @1:1"},
      {"[,[]]", "expected value @1:2"},
  });
}

// At the end of the text the column is that of the last byte read, so empty text gives 1:0, and a
// final newline moves on to column 0 of the next line.
TEST(Reader, RejectsMalformedObjects) {
  // What the reader was waiting for picks the EOF message: after `[]` in an object it is the
  // object that is unfinished, but after a comma or colon it is a value. A comma directly before
  // `}` is a trailing comma, while a comma directly after `{` is a bad key.
  expect_rejections({
      {"", "EOF while parsing a value @1:0"},
      {"\n", "EOF while parsing a value @2:0"},
      {"   ", "EOF while parsing a value @1:3"},
      {"{", "EOF while parsing an object @1:1"},
      {R"({"grid")", "EOF while parsing an object @1:7"},
      {R"({"grid" 5)", "expected `:` @1:9"},
      {R"({"grid":)", "EOF while parsing a value @1:8"},
      {R"({"grid":[])", "EOF while parsing an object @1:10"},
      {R"({"grid":[] 5)", "expected `,` or `}` @1:12"},
      {R"({"grid":[],)", "EOF while parsing a value @1:11"},
      {R"({"grid":[],})", "trailing comma @1:12"},
      {"{\n\"grid\":[],\n\"tasks\":[],\n}", "trailing comma @4:1"},
      {"{5", "key must be a string @1:2"},
      {"{,", "key must be a string @1:2"},
      {R"({"grid":[],5})", "key must be a string @1:12"},
      {"]", "expected value @1:1"},
      {"}", "expected value @1:1"},
      {"x", "expected value @1:1"},
      {R"({"grid":[],"tasks":[{"robot":[],"goal":[],}]})", "trailing comma @1:43"},
      {R"({"grid":[],"tasks":[{"robot" []}]})", "expected `:` @1:30"},
  });
}

// A scalar of the wrong kind is read first and reported at its last byte, so `"abc"` alone gives
// column 5. An array or object is reported before its opening bracket is consumed: in `{"grid":{}`
// the brace is byte 9 and the column is 8, and at the start of a line the column is 0.
TEST(Reader, RejectsValuesOfTheWrongKind) {
  // The first schema error ends the read, which is why the junk after `{"grid":5,` changes
  // nothing. Misspelled literals fail at the first letter that differs: in `falsy`, which starts
  // at column 9, that is the `y` at column 13.
  expect_rejections({
      {"5", "invalid type: integer `5`, expected struct Input @1:1"},
      {"-5 ", "invalid type: integer `-5`, expected struct Input @1:2"},
      {"1.5", "invalid type: floating point `1.5`, expected struct Input @1:3"},
      {R"("abc")", "invalid type: string \"abc\", expected struct Input @1:5"},
      {"null", "invalid type: null, expected struct Input @1:4"},
      {"true", "invalid type: boolean `true`, expected struct Input @1:4"},
      {" false", "invalid type: boolean `false`, expected struct Input @1:6"},
      {R"({"grid":"abc"})", "invalid type: string \"abc\", expected a sequence @1:13"},
      {R"({"grid":5,)", "invalid type: integer `5`, expected a sequence @1:9"},
      {R"({"grid":5,}}}]]])", "invalid type: integer `5`, expected a sequence @1:9"},
      {R"({"grid":{},"tasks":[]})", "invalid type: map, expected a sequence @1:8"},
      {R"({"grid":[{}],"tasks":[]})", "invalid type: map, expected a sequence @1:9"},
      {"{\"grid\":[\n{}],\"tasks\":[]}", "invalid type: map, expected a sequence @2:0"},
      {R"({"grid":[[5]],"tasks":[]})", "invalid type: integer `5`, expected a string @1:11"},
      {R"({"grid":[[".",5]],"tasks":[]})", "invalid type: integer `5`, expected a string @1:15"},
      {R"({"grid":[[[]]],"tasks":[]})", "invalid type: sequence, expected a string @1:10"},
      {R"({"grid":[[null]],"tasks":[]})", "invalid type: null, expected a string @1:14"},
      {R"({"grid":[],"tasks":[5]})", "invalid type: integer `5`, expected struct TaskInput @1:21"},
      {R"({"grid":[],"tasks":{}})", "invalid type: map, expected a sequence @1:19"},
      {R"({"grid":[],"tasks":[[{},null,[]]]})", "invalid type: map, expected a sequence @1:21"},
      {R"({"grid":[],"tasks":[[[],true,[]]]})", "invalid type: boolean `true`, expected a sequence @1:28"},
      {R"({"grid":[],"tasks":[[[],"x",[]]]})", "invalid type: string \"x\", expected a sequence @1:27"},
      {R"({"grid":[],"tasks":[{"robot":["5",0],"goal":[0,0]}]})", "invalid type: string \"5\", expected i32 @1:33"},
      // A value that begins no value at all, and a malformed one reporting its own error.
      {R"({"grid":[[,]],"tasks":[]})", "expected value @1:11"},
      {R"({"grid":-})", "invalid number @1:10"},
      {R"({"grid":"a\x"})", "invalid escape @1:12"},
      {R"({"grid":fals)", "EOF while parsing a value @1:12"},
      {R"({"grid":falsy})", "expected ident @1:13"},
      {R"({"grid":nil})", "expected ident @1:10"},
      {R"({"grid":[],"tasks":[[[],nul]]})", "expected ident @1:28"},
      {R"({"grid":[],"tasks":[[[],nu)", "EOF while parsing a value @1:26"},
      {R"({"grid":[],"tasks":[[[],)", "EOF while parsing a value @1:24"},
  });
}

// A trailing comma is reported at the bracket that follows it, past any blanks, and not at the
// comma: in `{"grid":[[],]` the comma is byte 12 and the error is at 13.
TEST(Reader, RejectsMalformedTypedArrays) {
  expect_rejections({
      {R"({"grid":[[],],"tasks":[]})", "trailing comma @1:13"},
      {R"({"grid":[[] ,  ],"tasks":[]})", "trailing comma @1:16"},
      {R"({"grid":[[] []],"tasks":[]})", "expected `,` or `]` @1:13"},
      {R"({"grid":[)", "EOF while parsing a list @1:9"},
      {R"({"grid":[[])", "EOF while parsing a list @1:11"},
      {R"({"grid":[[],)", "EOF while parsing a value @1:12"},
      {R"({"grid":[[".")", "EOF while parsing a list @1:13"},
      {R"({"grid":[[".",)", "EOF while parsing a value @1:14"},
      {R"({"grid":[],"tasks":[[[1,],null,[]]]})", "trailing comma @1:25"},
      {R"({"grid":[],"tasks":[[[1 2],null,[]]]})", "expected `,` or `]` @1:25"},
      {R"({"grid":[],"tasks":[[[1)", "EOF while parsing a list @1:23"},
  });
}

// An integer that fits in 64 bits but not in 32 is an "invalid value"; anything the reader holds
// as a double is an "invalid type", even when it is whole, as in `1.0`. A number that overflows a
// double fails earlier, with no type named.
TEST(Reader, ClassifiesAndConvertsCoordinates) {
  // The column is that of the number's last byte: ten digits starting at 23 end at 32.
  // `1e21474836480` stops at 34, on the tenth exponent digit, while the same exponent on zero or
  // with a minus sign is read to its end and gives zero.
  const std::vector<Placed> cases = {
      {"2147483648", "invalid value: integer `2147483648`, expected i32 @1:32"},
      {"3000000000", "invalid value: integer `3000000000`, expected i32 @1:32"},
      {"-3000000000", "invalid value: integer `-3000000000`, expected i32 @1:33"},
      {"-2147483649", "invalid value: integer `-2147483649`, expected i32 @1:33"},
      {"18446744073709551615", "invalid value: integer `18446744073709551615`, expected i32 @1:42"},
      {"-9223372036854775808", "invalid value: integer `-9223372036854775808`, expected i32 @1:42"},
      // Integers beyond 64 bits, fractions, exponents and -0 are floating point.
      {"-9223372036854775809", "invalid type: floating point `-9.223372036854776e+18`, expected i32 @1:42"},
      {"18446744073709551616", "invalid type: floating point `1.8446744073709552e+19`, expected i32 @1:42"},
      {"-0", "invalid type: floating point `-0.0`, expected i32 @1:24"},
      {"1.0", "invalid type: floating point `1.0`, expected i32 @1:25"},
      {"1e2", "invalid type: floating point `100.0`, expected i32 @1:25"},
      {"1E+2", "invalid type: floating point `100.0`, expected i32 @1:26"},
      {"0.5", "invalid type: floating point `0.5`, expected i32 @1:25"},
      {"-1.5e-7", "invalid type: floating point `-1.5e-7`, expected i32 @1:29"},
      {"1e16", "invalid type: floating point `1e+16`, expected i32 @1:26"},
      {"0e999", "invalid type: floating point `0.0`, expected i32 @1:27"},
      {"1e-400", "invalid type: floating point `0.0`, expected i32 @1:28"},
      {"1.00000000000000000000001", "invalid type: floating point `1.0`, expected i32 @1:47"},
      {"1e400", "number out of range @1:27"},
      {"-1e400", "number out of range @1:28"},
      {"1e309", "number out of range @1:27"},
      {"1.8e308", "number out of range @1:29"},
      {"1.7976931348623157e308", "invalid type: floating point `1.7976931348623157e+308`, expected i32 @1:44"},
      // An exponent past 32 bits fails right after the digit that passes it, unless the value is zero.
      {"1e2147483647", "number out of range @1:34"},
      {"1e2147483648", "number out of range @1:34"},
      {"1e21474836480", "number out of range @1:34"},
      {"0e21474836480", "invalid type: floating point `0.0`, expected i32 @1:35"},
      {"0.000e21474836480", "invalid type: floating point `0.0`, expected i32 @1:39"},
      {"1e-21474836480", "invalid type: floating point `0.0`, expected i32 @1:36"},
      {"-1e-21474836480", "invalid type: floating point `-0.0`, expected i32 @1:37"},
      // Other kinds of value.
      {R"("5")", "invalid type: string \"5\", expected i32 @1:25"},
      {"true", "invalid type: boolean `true`, expected i32 @1:26"},
      {"null", "invalid type: null, expected i32 @1:26"},
      {"[]", "invalid type: sequence, expected i32 @1:22"},
      {"{}", "invalid type: map, expected i32 @1:22"},
      {".5", "expected value @1:23"},
      {"+1", "expected value @1:23"},
      // Number syntax.
      {"01", "invalid number @1:24"},
      {"-01", "invalid number @1:25"},
      {"-]", "invalid number @1:24"},
      {"-a", "invalid number @1:24"},
      {"1.]", "invalid number @1:25"},
      {"1.e5", "invalid number @1:25"},
      {"1e]", "invalid number @1:25"},
      {"1e+]", "invalid number @1:26"},
      {"1x", "expected `,` or `]` @1:24"},
      {"1.5.3", "invalid type: floating point `1.5`, expected i32 @1:25"},
      {"-", "EOF while parsing a value @1:23", true},
      {"1.", "EOF while parsing a value @1:24", true},
      {"1e", "EOF while parsing a value @1:24", true},
      {"1e-", "EOF while parsing a value @1:25", true},
      {"12", "EOF while parsing a list @1:24", true},
  };
  for (const auto& c : cases) {
    // as_coordinate has no `cut` option, so its prefix is repeated here without the closing
    // brackets. The two must stay equal, or the columns of the cut rows would drift from the rest.
    const std::string text = c.cut ? R"({"grid":[],"tasks":[[[)" + std::string(c.value) : as_coordinate(c.value);
    EXPECT_EQ(outcome(text), c.expected) << "text: " << text;
  }
}

TEST(Reader, AcceptsCoordinatesOfThirtyTwoBits) {
  // Both ends of the 32-bit range must pass, one step inside the values that the table above
  // rejects. The commas turn this single argument into five coordinates.
  const auto parsed = parse_input(as_coordinate("2147483647,-2147483648,0,-1,7"));
  ASSERT_TRUE(std::holds_alternative<Input>(parsed));
  EXPECT_EQ(std::get<Input>(parsed).tasks.at(0).robot, (std::vector<int32_t>{2147483647, -2147483647 - 1, 0, -1, 7}));
}

// In a decoded string the offending control byte has already been counted, so a raw newline is
// reported at column 0 of the next line. ChecksSkippedValuesForSyntaxOnly expects the byte before
// it instead.
TEST(Reader, RejectsMalformedTypedStrings) {
  const std::vector<Placed> cases = {
      {"\"\t\"", "control character (\\u0000-\\u001F) found while parsing a string @1:12"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string @2:0"},
      {"\"\x1f\"", "control character (\\u0000-\\u001F) found while parsing a string @1:12"},
      {R"("\x")", "invalid escape @1:13"},
      {R"("\U0041")", "invalid escape @1:13"},
      {R"("\u12")", "invalid escape @1:17"},
      {R"("\u12G4")", "invalid escape @1:17"},
      {R"("\uDC00")", "lone leading surrogate in hex escape @1:17"},
      {R"("\uD800")", "unexpected end of hex escape @1:18"},
      {R"("\uD800x\uDC00")", "unexpected end of hex escape @1:18"},
      {R"("\uD800\n")", "unexpected end of hex escape @1:19"},
      {R"("\uD800\u0041")", "lone leading surrogate in hex escape @1:23"},
      {R"("\uD800\uD800")", "lone leading surrogate in hex escape @1:23"},
      {R"("\uD800\uZZZZ")", "invalid escape @1:23"},
      {R"("abc)", "EOF while parsing a string @1:14", true},
      {R"("\)", "EOF while parsing a string @1:12", true},
      {R"("\u12)", "EOF while parsing a string @1:15", true},
      {R"("\uD800)", "EOF while parsing a string @1:17", true},
      {R"("\uD800\)", "EOF while parsing a string @1:18", true},
      {R"("\uD800\u12)", "EOF while parsing a string @1:21", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(as_cell(c.value, c.cut)), c.expected) << "cell: " << c.value;
  }
  // Names in a record are decoded even when they turn out to be unknown, because they must be
  // compared with the fields. So a lone surrogate fails in a name, though it passes in a skipped
  // value.
  expect_rejections({
      {R"({"gr\qid":[]})", "invalid escape @1:6"},
      {"{\"a\t\":1}", "control character (\\u0000-\\u001F) found while parsing a string @1:4"},
      {R"({"\uDFFF":1})", "lone leading surrogate in hex escape @1:8"},
      {R"({"grid)", "EOF while parsing a string @1:6"},
  });
}

TEST(Reader, CountsLinesAndByteColumns) {
  // U+00E9 takes two bytes, so the `5` after it stands at column 16 rather than 15. Only a newline
  // starts a new line, and the blanks before a token count towards its column.
  expect_rejections({
      // CR is an ordinary byte, and columns count bytes rather than characters.
      {"{\r\n\"grid\":5}", "invalid type: integer `5`, expected a sequence @2:8"},
      {"{\"grid\":[[\"\xc3\xa9\",5]],\"tasks\":[]}", "invalid type: integer `5`, expected a string @1:16"},
      {"\n\n  {\"grid\":[],\n  \"tasks\":[]}  x", "trailing characters @4:16"},
      {"{\"grid\":[],\"tasks\":[]}\n", "accepted"},
  });
}

TEST(Reader, ChecksSkippedValuesForSyntaxOnly) {
  // A comma before `]` or `}` is reported as a missing value or key here, where typed values say
  // "trailing comma". A number cut short at the end of the text is "invalid number" here but an
  // EOF error as a coordinate, so the two tables cannot share their expectations.
  const std::vector<Placed> cases = {
      // Brackets and commas differ from typed values after a `,`.
      {"[1,]", "expected value @1:30"},
      {R"({"a":1,})", "key must be a string @1:34"},
      {R"({"a":1,)", "EOF while parsing an object @1:33", true},
      {"[1,", "EOF while parsing a value @1:29", true},
      {"[1", "EOF while parsing a list @1:28", true},
      {"[", "EOF while parsing a list @1:27", true},
      {"[ ", "EOF while parsing a list @1:28", true},
      {"{", "EOF while parsing an object @1:27", true},
      {R"({"a")", "EOF while parsing an object @1:30", true},
      {R"({"a":)", "EOF while parsing a value @1:31", true},
      {R"({"a":1)", "EOF while parsing an object @1:32", true},
      {"", "EOF while parsing a value @1:26", true},
      {R"({"a" 1})", "expected `:` @1:32"},
      {R"({"a":1 2})", "expected `,` or `}` @1:34"},
      {"[1 2]", "expected `,` or `]` @1:30"},
      {"{1:2}", "key must be a string @1:28"},
      {"{,}", "key must be a string @1:28"},
      {R"({"a":1,2})", "key must be a string @1:34"},
      {"[,1]", "expected value @1:28"},
      {"]", "expected value @1:27"},
      {"[[[[{\"a\":[1,]}]]]]", "expected value @1:39"},
      // Strings: a control byte stands before itself; escapes are checked for form only.
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string @1:28"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string @1:28"},
      {"{\"k\t\":1}", "control character (\\u0000-\\u001F) found while parsing a string @1:29"},
      {R"("\x")", "invalid escape @1:29"},
      {R"("\u12")", "invalid escape @1:33"},
      {R"("\u12)", "EOF while parsing a string @1:31", true},
      {R"("\)", "EOF while parsing a string @1:28", true},
      {R"("abc)", "EOF while parsing a string @1:30", true},
      // Numbers: every malformed one is "invalid number", also at the end of the text.
      {"-}", "invalid number @1:28"},
      {"-", "invalid number @1:27", true},
      {"01", "invalid number @1:28"},
      {"1.}", "invalid number @1:29"},
      {"1.", "invalid number @1:28", true},
      {"1e}", "invalid number @1:29"},
      {"1e", "invalid number @1:28", true},
      {"1e+", "invalid number @1:29", true},
      {"1ex", "invalid number @1:29"},
      {"1.5.3", "expected `,` or `}` @1:30"},
      // Literals as in typed values.
      {"tru}", "expected ident @1:30"},
      {"trUe", "expected ident @1:29"},
      {"nulx", "expected ident @1:30"},
      {"nul", "EOF while parsing a value @1:29", true},
      {"nan", "expected ident @1:28"},
      {"NaN", "expected value @1:27"},
      {"'a'", "expected value @1:27"},
  };
  for (const auto& c : cases) {
    // A cut value is the end of the text, while an uncut one is followed by the brace that closes
    // the document. That brace is why `1.5.3` fails with "expected `,` or `}`" at its second dot:
    // the number ends at `1.5`, and the object goes on from there.
    const std::string text = as_unknown(c.value, c.cut);
    EXPECT_EQ(outcome(text), c.expected) << "text: " << text;
  }
}

// Nesting depth comes from the input, so a skipper that called itself once per bracket could
// exhaust the stack on these texts. The open brackets have to be tracked in some other way.
TEST(Reader, SkipsDeepNestingWithoutRecursion) {
  constexpr size_t DEPTH = 1000000;
  std::string arrays = std::string(DEPTH, '[') + std::string(DEPTH, ']');
  EXPECT_EQ(outcome(as_unknown(arrays)), "accepted");

  // 125000 rounds open an object and an array each, 250000 levels in all. The kinds alternate, so
  // the reader must remember which bracket closes each level; a bare depth count would not be
  // enough.
  std::string objects;
  for (size_t k = 0; k < DEPTH / 8; ++k) objects += R"({"a":[)";
  for (size_t k = 0; k < DEPTH / 8; ++k) objects += "]}";
  EXPECT_EQ(outcome(as_unknown(objects)), "accepted");

  const std::string unclosed = as_unknown(std::string(DEPTH, '['), true);
  // The text has no newline, so the column equals its length: 26 bytes of prefix and 1000000
  // brackets give 1000026.
  EXPECT_EQ(outcome(unclosed), "EOF while parsing a list @1:" + std::to_string(unclosed.size()));
}

// The message is quoted as a whole, so text from the input that the message already quotes is
// escaped twice.
TEST(Reader, RendersErrorsWithQuotedMessages) {
  struct Case {
    std::string_view text;
    std::string_view rendered;
  };
  const Case cases[] = {
      {"{}", R"(Error("missing field `grid`", line: 1, column: 2))"},
      {"", R"(Error("EOF while parsing a value", line: 1, column: 0))"},
      {R"({"grid":"abc"})", R"(Error("invalid type: string \"abc\", expected a sequence", line: 1, column: 13))"},
      {R"({"grid":[],"tasks":[{"robot":["5",0],"goal":[0,0]}]})",
       R"(Error("invalid type: string \"5\", expected i32", line: 1, column: 33))"},
      {"{\"grid\":[[\"\t\"]]}",
       R"(Error("control character (\\u0000-\\u001F) found while parsing a string", line: 1, column: 12))"},
      {R"({"grid":"a\"b\\c\u0000\t\n\r"})",
       R"(Error("invalid type: string \"a\\\"b\\\\c\\0\\t\\n\\r\", expected a sequence", line: 1, column: 29))"},
      {R"({"grid":"\u200b\u00a0 \u0301"})",
       R"(Error("invalid type: string \"\\u{200b}\\u{a0} \\u{301}\", expected a sequence", line: 1, column: 29))"},
      {"{\"grid\":\"\xc3\xa9\"}",
       "Error(\"invalid type: string \\\"\xc3\xa9\\\", expected a sequence\", line: 1, column: 12)"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_input(c.text);
    // An accepted text would make std::get throw on the next line, so the check has to end the
    // test first.
    ASSERT_TRUE(std::holds_alternative<ParseError>(parsed)) << c.text;
    EXPECT_EQ(render_parse_error(std::get<ParseError>(parsed)), c.rendered) << c.text;
  }
}

}  // namespace
