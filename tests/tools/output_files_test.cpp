// The files pushplan-view and pushplan-import write are never torn: a run
// that is refused, fails or is killed leaves the earlier file as it was and
// no temporary file; a run that succeeds replaces the file whole, keeping its
// mode and writing through a link; an output that cannot be made fails
// before any input is read; exhausted memory is one line and exit status 4.
#include <sys/stat.h>

#include <filesystem>

#include "tools/import_oracle.h"
#include "tools/running_child.h"
#include "tools/tool_fixture.h"

namespace fs = std::filesystem;

namespace {

const std::string PROBLEM = R"({"grid":[[".",".",".","."]],"tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,3]}]})";
const std::string PLAN = R"({"results":{"0":[[[0,0],[0,1]],[[0,1],[0,2]],[[0,2],[0,3]]]}})";
const std::string EARLIER = "the earlier file\n";

class OutputFiles : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    fs::create_directories(path("out"));
    problem_ = write("problem.json", PROBLEM);
    plan_ = write("plan.json", PLAN);
    map_ = write("room.map", map_text(3, 3, "...\n...\n...\n"));
  }
  // The output folder holds the target and, while a run writes, its temporary file.
  std::string target() const { return path("out/target"); }
  std::vector<std::string> outputs() const { return folder_entries(path("out")); }
  void write_earlier() const { write("out/target", EARLIER); }

  std::string problem_, plan_, map_;
};

TEST_F(OutputFiles, ARunThatWritesNothingLeavesTheEarlierFile) {
  const std::string short_plan = write("short.json", R"({"results":{}})");
  const std::string corner = write("corner.map", map_text(2, 2, "..\n@.\n"));
  const std::string bad_map = write("bad.map", map_text(1, 3, "..x\n"));
  struct Case {
    const char* name;
    const char* tool;
    std::vector<std::string> arguments;
    int status;
  };
  const Case cases[] = {
      {"a plan without the problem's robots", "view", {problem_, short_plan}, 1},
      {"a step past the plan", "view", {problem_, plan_, "--svg", "9"}, 2},
      {"a missing plan", "view", {problem_, path("missing.json")}, 2},
      {"robots that cannot be placed", "import", {corner, "--robots", "1"}, 1},
      {"a bad map", "import", {bad_map, "--robots", "1"}, 2},
  };
  for (const Case& c : cases) {
    write_earlier();
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-o", target()});
    const ProcessResult result = run_tool(c.tool, arguments);
    EXPECT_EQ(result.exit_status, c.status) << c.name << ": " << result.err;
    EXPECT_EQ(read_file(target()), EARLIER) << c.name;
    EXPECT_EQ(outputs(), std::vector<std::string>{"target"}) << c.name;
  }
}

TEST_F(OutputFiles, AWrittenFileReplacesTheEarlierOneWholeKeepingItsModeAndLink) {
  const struct {
    const char* tool;
    std::vector<std::string> arguments;
  } cases[] = {
      {"view", {problem_, plan_}},
      {"view", {problem_, plan_, "--svg", "1"}},
      {"import", {map_, "--robots", "2", "--seed", "3"}},
  };
  for (const auto& c : cases) {
    const ProcessResult printed = run_tool(c.tool, c.arguments);
    ASSERT_EQ(printed.exit_status, 0) << printed.err;
    write_earlier();
    fs::permissions(target(), fs::perms(0640));
    auto to_file = c.arguments;
    to_file.insert(to_file.end(), {"-o", target()});
    const ProcessResult written = run_tool(c.tool, to_file);
    EXPECT_EQ(written.exit_status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(read_file(target()), printed.out) << c.tool;
    EXPECT_EQ(fs::status(target()).permissions(), fs::perms(0640)) << c.tool;
    EXPECT_EQ(outputs(), std::vector<std::string>{"target"}) << c.tool;

    // Through a link, the file it names is replaced and the link stays.
    write_earlier();
    fs::create_symlink(target(), path("link"));
    to_file.back() = path("link");
    EXPECT_EQ(run_tool(c.tool, to_file).exit_status, 0) << c.tool;
    EXPECT_TRUE(fs::is_symlink(path("link"))) << c.tool;
    EXPECT_EQ(read_file(target()), printed.out) << c.tool;
    EXPECT_EQ(outputs(), std::vector<std::string>{"target"}) << c.tool;
    fs::remove(path("link"));
  }
}

TEST_F(OutputFiles, AnOutputThatCannotBeMadeFailsBeforeAnyInputIsRead) {
  const std::string missing = path("missing/out");
  const struct {
    const char* tool;
    std::vector<std::string> arguments;
    std::string err_start;
  } cases[] = {
      // The problem or map is standard input, which stays open: a tool that read it first would wait.
      {"view",
       {"-", plan_, "-o", missing},
       "pushplan-view: cannot create " + missing + ": No such file or directory\n"},
      {"view", {"-", plan_, "-o", path("out")}, "pushplan-view: cannot create " + path("out") + ": Is a directory\n"},
      {"import",
       {"-", "--robots", "1", "-o", missing},
       "pushplan-import: cannot create " + missing + ": No such file or directory\n"},
      {"view",
       {"-", plan_, "-o", ""},
       "pushplan-view: -o needs a file name, or - for standard output (see pushplan-view --help)\n"},
      {"import",
       {"-", "--robots", "1", "-o", ""},
       "pushplan-import: -o needs a file name, or - for standard output (see pushplan-import --help)\n"},
  };
  for (const auto& c : cases) {
    RunningChild child = start_child(tool_path(c.tool), c.arguments);
    pollfd spoke{child.error, POLLIN, 0};
    EXPECT_EQ(::poll(&spoke, 1, 60000), 1) << "waited for its input: " << c.err_start;
    const ProcessResult result = finish_child(child);
    EXPECT_EQ(result.exit_status, 2) << c.err_start;
    EXPECT_TRUE(result.err.starts_with(c.err_start)) << result.err;
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(outputs(), std::vector<std::string>{});
}

TEST_F(OutputFiles, ASignalWhileTheInputIsReadLeavesTheEarlierFile) {
  const struct {
    const char* tool;
    std::vector<std::string> arguments;
    std::string input;
  } cases[] = {
      {"view", {"-", plan_, "-o", target()}, PROBLEM},
      {"import", {"-", "--robots", "1", "-o", target()}, map_text(3, 3, "...\n...\n...\n")},
  };
  for (const auto& c : cases) {
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
      write_earlier();
      RunningChild child = start_child(tool_path(c.tool), c.arguments);
      // The temporary file is made first; the tool then waits for the rest of its input.
      ASSERT_TRUE(wait_until([&] { return outputs().size() == 2; })) << c.tool;
      write_input(child, c.input.substr(0, c.input.size() / 2));
      ::kill(child.pid, signal_number);
      const ProcessResult result = finish_child(child);
      EXPECT_EQ(result.signal, signal_number) << c.tool << result.err;
      EXPECT_EQ(read_file(target()), EARLIER) << c.tool;
      EXPECT_EQ(outputs(), std::vector<std::string>{"target"}) << c.tool;
    }
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime reserves far more address space than this limit allows, so only the plain build runs it.
TEST_F(OutputFiles, ExhaustedMemoryIsOneLineAndExitStatusFour) {
  const struct {
    const char* tool;
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {"check", {"/dev/zero", plan_}, "pushplan-check: out of memory while reading the problem\n"},
      {"check", {problem_, "/dev/zero"}, "pushplan-check: out of memory while reading the plan\n"},
      {"view", {problem_, "/dev/zero", "-o", target()}, "pushplan-view: out of memory while reading the plan\n"},
      {"import",
       {"/dev/zero", "--robots", "1", "-o", target()},
       "pushplan-import: out of memory while reading the map\n"},
  };
  for (const auto& c : cases) {
    write_earlier();
    RunningChild child = start_child(tool_path(c.tool), c.arguments, 256l << 20);
    const ProcessResult result = finish_child(child);
    EXPECT_EQ(result.exit_status, 4) << c.err << " signal " << result.signal;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "") << c.err;
    EXPECT_EQ(read_file(target()), EARLIER) << c.err;
    EXPECT_EQ(outputs(), std::vector<std::string>{"target"}) << c.err;
  }
}
#endif

}  // namespace
