// One command line for every program: the parser's rules, the numbers'
// ranges named in their complaints, and every built program giving its help
// with its exit statuses (exit 0) and refusing a repeated option in one line
// (exit 2).
#include "toolkit/command_line.h"

#include <gtest/gtest.h>

#include "support/process_runner.h"

namespace {

// The flag tells whether the option takes a value: --seed and -o do, --quiet does not.
constexpr OptionSpec OPTIONS[] = {{"--seed", true}, {"-o", true}, {"--quiet", false}};

// A value follows its option as the next argument, or after `=` for a long option only, so `-o=x`
// is unknown as a whole. The next argument is taken as the value even if it looks like an option:
// `-o --quiet` stores "--quiet". A lone `-` is an operand, and `--seed=` gives an empty value,
// which is not a missing one.
TEST(CommandLine, ReadsOptionsAndOperandsByOneSetOfRules) {
  struct Case {
    std::vector<std::string> arguments;
    std::string refusal;  // empty: accepted
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> operands;
  };
  const Case cases[] = {
      {{"--seed", "7", "map"}, "", {{"--seed", "7"}}, {"map"}},
      {{"--seed=7"}, "", {{"--seed", "7"}}, {}},
      {{"--seed="}, "", {{"--seed", ""}}, {}},
      {{"-o", "-", "-"}, "", {{"-o", "-"}}, {"-"}},
      {{"--quiet", "a", "b"}, "", {{"--quiet", ""}}, {"a", "b"}},
      {{"-o", "--quiet"}, "", {{"-o", "--quiet"}}, {}},
      {{"--seed", "1", "--seed", "2"}, "--seed is given twice; give each option once", {}, {}},
      {{"--seed=1", "--seed", "1"}, "--seed is given twice; give each option once", {}, {}},
      {{"--quiet", "--quiet"}, "--quiet is given twice; give each option once", {}, {}},
      {{"--quiet=yes"}, "--quiet takes no value", {}, {}},
      {{"--seed"}, "--seed needs a value", {}, {}},
      {{"--fast"}, "unknown option '--fast'", {}, {}},
      {{"--fast=1"}, "unknown option '--fast'", {}, {}},
      {{"-o=x"}, "unknown option '-o=x'", {}, {}},
  };
  for (const Case& c : cases) {
    auto parsed = parse_command_line(c.arguments, OPTIONS);
    const std::string shown = ::testing::PrintToString(c.arguments);
    if (!c.refusal.empty()) {
      // Fatal, because std::get on the next line would throw if the arguments had been accepted.
      ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << shown;
      EXPECT_EQ(std::get<std::string>(parsed), c.refusal) << shown;
      continue;
    }
    // The std::get in the message is evaluated only when the assertion fails, which is when the
    // variant holds the refusal.
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << shown << " " << std::get<std::string>(parsed);
    const CommandLine& line = std::get<CommandLine>(parsed);
    EXPECT_FALSE(line.help) << shown;
    EXPECT_EQ(line.options, c.options) << shown;
    EXPECT_EQ(line.operands, c.operands) << shown;
  }
}

// Help wins over other complaints: in the last list --fast is an unknown option, yet the line is
// accepted.
TEST(CommandLine, HelpAskedForAnywhereIsGiven) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"map", "--seed", "1", "--help"}, {"--help", "--fast"}}) {
    auto parsed = parse_command_line(arguments, OPTIONS);
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << ::testing::PrintToString(arguments);
    EXPECT_TRUE(std::get<CommandLine>(parsed).help);
  }
}

TEST(CommandLine, NumbersNameTheirRange) {
  struct Case {
    std::string text;
    // Both bounds belong to the range: with 1 to 256, "256" is read while "257" and "0" are
    // refused.
    uint64_t lowest, highest;
    std::optional<uint64_t> value;
  };
  // 18446744073709551615 is the largest 64-bit value; one more has to be refused and not wrap
  // round to 0. Signs, a leading blank and a hexadecimal prefix are refused too.
  const Case cases[] = {
      {"0", 0, UINT64_MAX, 0},
      {"18446744073709551615", 0, UINT64_MAX, UINT64_MAX},
      {"18446744073709551616", 0, UINT64_MAX, {}},
      {"-1", 0, UINT64_MAX, {}},
      {"+1", 0, UINT64_MAX, {}},
      {" 1", 0, UINT64_MAX, {}},
      {"0x10", 0, UINT64_MAX, {}},
      {"", 0, UINT64_MAX, {}},
      {"256", 1, 256, 256},
      {"257", 1, 256, {}},
      {"0", 1, 256, {}},
  };
  for (const Case& c : cases) {
    auto read = whole_number("--seed", c.text, c.lowest, c.highest);
    if (c.value) {
      EXPECT_EQ(std::get<uint64_t>(read), *c.value) << c.text;
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.text;
      EXPECT_EQ(std::get<std::string>(read), "--seed needs a whole number from " + std::to_string(c.lowest) + " to " +
                                                 std::to_string(c.highest) + ", not '" + c.text + "'");
    }
  }
  EXPECT_EQ(std::get<std::string>(whole_number("--memory-limit", "0", 1, 9, "MiB")),
            "--memory-limit needs a whole number of MiB from 1 to 9, not '0'");

  struct SecondsCase {
    std::string text;
    std::optional<double> value;
  };
  // Zero lies outside the range but the upper limit lies inside it: "1000000" is read and
  // "1000001" is not. The accepted values are exactly representable as doubles, so comparing them
  // with == is sound.
  const SecondsCase seconds[] = {{"2", 2.0},       {"0.25", 0.25},  {".5", 0.5}, {"1e3", 1000.0},
                                 {"1000000", 1e6}, {"0", {}},       {"-1", {}},  {"inf", {}},
                                 {"nan", {}},      {"1000001", {}}, {"", {}},    {"2s", {}}};
  for (const SecondsCase& c : seconds) {
    auto read = seconds_value("--timeout", c.text, 1e6);
    if (c.value) {
      EXPECT_EQ(std::get<double>(read), *c.value) << c.text;
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.text;
      EXPECT_EQ(std::get<std::string>(read),
                "--timeout needs a number of seconds above 0 and at most 1000000, not '" + c.text + "'");
    }
  }
  // Without an upper limit the complaint leaves out the "at most" part.
  EXPECT_EQ(std::get<std::string>(seconds_value("--time-limit", "0")),
            "--time-limit needs a number of seconds above 0, not '0'");
}

struct Program {
  std::string name;
  std::vector<std::string> repeated;  // arguments with one option given twice
  // Empty for a program tested with an unknown option instead of a repeated one.
  std::string option;                 // the option repeated
};

// The repeats mix `--robots 1` with `--robots=2`, so both spellings have to count as the same
// option. The operands are placeholders: the refusal has to come before they are used.
const Program PROGRAMS[] = {
    {"pushplan-solve", {"--quiet", "--quiet"}, "--quiet"},
    {"pushplan-check", {"a", "b", "--nothing"}, ""},
    {"pushplan-view", {"a", "b", "-o", "x", "-o", "y"}, "-o"},
    {"pushplan-import", {"m.map", "--robots", "1", "--robots=2"}, "--robots"},
    {"pushplan_bench", {"suite", "--jobs=1", "--jobs", "1"}, "--jobs"},
};

ProcessResult run_program(const std::string& name, const std::vector<std::string>& arguments) {
  ProcessOptions options;
  options.arguments = arguments;
  return run_child(std::string(PUSHPLAN_TOOLS_DIR) + "/" + name, options);
}

TEST(CommandLine, EveryProgramGivesItsHelpWithItsExitStatuses) {
  for (const Program& program : PROGRAMS) {
    for (const char* help : {"--help", "-h"}) {
      const ProcessResult result = run_program(program.name, {help});
      EXPECT_EQ(result.exit_status, 0) << program.name;
      // The blank after the name makes sure that the whole name is matched and not the start of a
      // longer one.
      EXPECT_TRUE(result.out.starts_with("usage: " + program.name + " ")) << result.out;
      EXPECT_NE(result.out.find("\nExit status: 0 "), std::string::npos) << result.out;
      EXPECT_NE(result.out.find("2 bad arguments"), std::string::npos) << result.out;
      EXPECT_EQ(result.err, "") << program.name;
    }
  }
}

TEST(CommandLine, EveryProgramRefusesInOneLineWithStatusTwo) {
  for (const Program& program : PROGRAMS) {
    const ProcessResult result = run_program(program.name, program.repeated);
    EXPECT_EQ(result.exit_status, 2) << program.name;
    EXPECT_EQ(result.out, "") << program.name;
    const std::string why = program.option.empty() ? "unknown option '--nothing'"
                                                   : program.option + " is given twice; give each option once";
    // Comparing the whole of standard error shows that the refusal is one line and nothing else.
    EXPECT_EQ(result.err, program.name + ": " + why + " (see " + program.name + " --help)\n");
  }
}

}  // namespace
