// pushplan_bench's csv file is never torn: a campaign that is killed or runs
// out of memory leaves the earlier file as it was and no temporary file, one
// that ends replaces it whole; the bench itself running out of memory is one
// line and exit status 4, and a child that does is a crash row that says so.
#include <filesystem>

#include "model/text.h"
#include "tools/running_child.h"
#include "tools/tool_fixture.h"

namespace fs = std::filesystem;

namespace {

const std::string BENCH = std::string(PUSHPLAN_TOOLS_DIR) + "/pushplan_bench";
const std::string CSV_HEADER =
    "instance,solver,robots,outcome,reason,wall_seconds,peak_memory_mib,nodes,expansions,sum_of_costs,"
    "sum_of_path_lengths,makespan,lower_bound,expected,first_sum_of_costs,best_seconds,neighbourhoods,accepted,"
    "lower_bound_pairs\n";
const std::string EARLIER = "the earlier rows\n";
const std::string CORRIDOR = R"({"grid":[[".",".",".","."]],"tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,3]}]})";

class BenchFiles : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    fs::create_directories(path("suite"));
    fs::create_directories(path("out"));
    write("out/rows.csv", EARLIER);
  }
  std::string suite_with(const std::string& problem) const {
    write("suite/problem.json", problem);
    return path("suite");
  }
  std::string csv() const { return path("out/rows.csv"); }
  std::vector<std::string> outputs() const { return folder_entries(path("out")); }
};

TEST_F(BenchFiles, AKilledCampaignLeavesTheEarlierCsvOrTheWholeNewOne) {
  const std::string suite = suite_with(CORRIDOR);
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    write("out/rows.csv", EARLIER);
    RunningChild bench = start_child(BENCH, {suite, "--csv", csv()});
    ASSERT_TRUE(wait_until([&] { return outputs().size() == 2 || has_ended(bench); }));
    ::kill(bench.pid, signal_number);
    const ProcessResult result = finish_child(bench);
    const std::string left = read_file(csv());
    const bool whole = left.starts_with(CSV_HEADER + "problem,exact,1,plan,") &&
                       std::count(left.begin(), left.end(), '\n') == 2 && left.ends_with(",\n");
    EXPECT_TRUE(left == EARLIER || whole) << left;
    EXPECT_TRUE(result.signal == signal_number || result.exit_status == 0) << result.err;
    EXPECT_EQ(outputs(), std::vector<std::string>{"rows.csv"});
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime reserves far more address space than these limits allow, so only the plain build runs
// them. The 2000 x 2000 map's document is 16 MB: the bench cannot read it and describe its outcome (parsing
// the grid again) in 48 MB, but can in less than 150 MB; the child that plans it needs more than 400 MB.
// One pushing robot on an open size x size map.
std::string open_map(int size) {
  std::string problem = "{\"grid\":[";
  for (int row = 0; row < size; ++row) {
    problem += row == 0 ? "[" : ",[";
    for (int column = 0; column < size; ++column) problem += column == 0 ? "\".\"" : ",\".\"";
    problem += "]";
  }
  return problem + R"(],"tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,3]}]})";
}

TEST_F(BenchFiles, TheBenchRunningOutOfMemoryIsOneLineAndLeavesTheEarlierCsv) {
  const std::string suite = suite_with(open_map(2000));
  RunningChild bench = start_child(BENCH, {suite, "--csv", csv()}, 48l << 20);
  const ProcessResult result = finish_child(bench);
  EXPECT_EQ(result.exit_status, 4) << result.signal << result.err;
  EXPECT_EQ(result.err, "pushplan_bench: out of memory while running the problems\n");
  EXPECT_EQ(read_file(csv()), EARLIER);
  EXPECT_EQ(outputs(), std::vector<std::string>{"rows.csv"});
}

TEST_F(BenchFiles, AChildRunningOutOfMemoryIsACrashRow) {
  const std::string suite = suite_with(open_map(2000));
  RunningChild bench = start_child(BENCH, {suite, "--csv", csv()}, 256l << 20);
  const ProcessResult result = finish_child(bench);
  EXPECT_EQ(result.exit_status, 1) << result.signal << result.err;
  EXPECT_EQ(result.err, "");
  const std::string rows = read_file(csv());
  EXPECT_TRUE(rows.starts_with(CSV_HEADER + "problem,exact,1,crash,ran out of memory,")) << rows;
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 2) << rows;
  EXPECT_EQ(outputs(), std::vector<std::string>{"rows.csv"});
}
#endif

}  // namespace
