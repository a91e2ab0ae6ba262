// pushplan-view: the static drawing of a step puts every robot, package and
// trail where the plan has them, the page is self-contained, and plans that
// cannot be drawn or bad command lines are refused.
#include <map>
#include <string>
#include <vector>

#include "tools/tool_fixture.h"

namespace {

// Four rows of six cells, (1, 1) and (2, 4) blocked. Robot 0 pushes its package
// three cells east, robot 1 has no package and waits once, robot 2's package
// starts on its goal.
const std::string PROBLEM = R"({"grid":[[".",".",".",".",".","."],[".","#",".",".",".","."],
[".",".",".",".","#","."],[".",".",".",".",".","."]],
"tasks":[{"robot":[0,0],"package":[0,1],"goal":[0,4]},{"robot":[3,0],"goal":[3,0]},
{"robot":[2,5],"package":[1,5],"goal":[1,5]}]})";
const std::string PLAN = R"({"results":{
"0":[[[0,0],[0,1]],[[0,1],[0,2]],[[0,2],[0,3]],[[0,3],[0,4]]],
"1":[[[3,0],[3,0]],[[3,1],[3,1]],[[3,1],[3,1]],[[3,2],[3,2]],[[2,2],[2,2]],[[2,3],[2,3]]],
"2":[[[2,5],[1,5]]]}})";

// Attribute values of the drawn elements of one class, by robot.
std::map<int, std::vector<std::string>> drawn(const std::string& svg, const std::string& element,
                                              const std::string& cls, const std::vector<std::string>& names) {
  const std::string opening = "<" + element + " class=\"" + cls + "\"";
  auto value = [](const std::string& tag, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos) return std::string("(none)");
    const size_t from = at + key.size();
    return tag.substr(from, tag.find('"', from) - from);
  };
  std::map<int, std::vector<std::string>> found;
  for (size_t at = svg.find(opening); at != std::string::npos; at = svg.find(opening, at + 1)) {
    const std::string tag = svg.substr(at, svg.find('>', at) - at);
    std::vector<std::string> values;
    for (const auto& name : names) values.push_back(value(tag, name));
    found[std::stoi(value(tag, "data-robot"))] = values;
  }
  return found;
}

class View : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    problem_ = write("problem.json", PROBLEM);
    plan_ = write("plan.json", PLAN);
  }
  std::string problem_, plan_;
};

TEST_F(View, DrawsEveryRobotPackageAndTrailAtTheStep) {
  using Cells = std::map<int, std::vector<std::string>>;
  struct Case {
    int step;
    Cells robots;    // row, column, cx, cy
    Cells packages;  // row, column, x, y
    Cells trails;    // moves so far, points
  };
  const Case cases[] = {
      {0,
       {{0, {"0", "0", "0.5", "0.5"}}, {1, {"3", "0", "0.5", "3.5"}}, {2, {"2", "5", "5.5", "2.5"}}},
       {{0, {"0", "1", "1.2", "0.2"}}, {2, {"1", "5", "5.2", "1.2"}}},
       {{0, {"0", "0.5,0.5"}}, {1, {"0", "0.5,3.5"}}, {2, {"0", "5.5,2.5"}}}},
      {2,
       {{0, {"0", "2", "2.5", "0.5"}}, {1, {"3", "1", "1.5", "3.5"}}, {2, {"2", "5", "5.5", "2.5"}}},
       {{0, {"0", "3", "3.2", "0.2"}}, {2, {"1", "5", "5.2", "1.2"}}},
       {{0, {"2", "0.5,0.5 1.5,0.5 2.5,0.5"}}, {1, {"1", "0.5,3.5 1.5,3.5"}}, {2, {"0", "5.5,2.5"}}}},
      // Past its last step robot 0 stands where its path ended.
      {5,
       {{0, {"0", "3", "3.5", "0.5"}}, {1, {"2", "3", "3.5", "2.5"}}, {2, {"2", "5", "5.5", "2.5"}}},
       {{0, {"0", "4", "4.2", "0.2"}}, {2, {"1", "5", "5.2", "1.2"}}},
       {{0, {"3", "0.5,0.5 1.5,0.5 2.5,0.5 3.5,0.5"}},
        {1, {"4", "0.5,3.5 1.5,3.5 2.5,3.5 2.5,2.5 3.5,2.5"}},
        {2, {"0", "5.5,2.5"}}}},
      {40,
       {{0, {"0", "3", "3.5", "0.5"}}, {1, {"2", "3", "3.5", "2.5"}}, {2, {"2", "5", "5.5", "2.5"}}},
       {{0, {"0", "4", "4.2", "0.2"}}, {2, {"1", "5", "5.2", "1.2"}}},
       {{0, {"3", "0.5,0.5 1.5,0.5 2.5,0.5 3.5,0.5"}},
        {1, {"4", "0.5,3.5 1.5,3.5 2.5,3.5 2.5,2.5 3.5,2.5"}},
        {2, {"0", "5.5,2.5"}}}},
  };
  for (const auto& c : cases) {
    const ProcessResult result = run_tool("view", {problem_, plan_, "--svg", std::to_string(c.step)});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const std::string& svg = result.out;
    EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"board\"")) << svg.substr(0, 80);
    EXPECT_NE(svg.find("data-step=\"" + std::to_string(c.step) + "\" data-last-step=\"5\""), std::string::npos);
    EXPECT_EQ(drawn(svg, "circle", "robot", {"data-row", "data-col", "cx", "cy"}), c.robots) << "step " << c.step;
    EXPECT_EQ(drawn(svg, "rect", "package", {"data-row", "data-col", "x", "y"}), c.packages) << "step " << c.step;
    EXPECT_EQ(drawn(svg, "polyline", "trail", {"data-length", "points"}), c.trails) << "step " << c.step;
  }
}

TEST_F(View, DrawsTheMapAndTheGoalsOfPackages) {
  const ProcessResult result = run_tool("view", {problem_, plan_, "--svg", "0"});
  ASSERT_EQ(result.exit_status, 0);
  EXPECT_NE(result.out.find("<path id=\"blocked\" d=\"M1 1h1v1h-1zM4 2h1v1h-1z\""), std::string::npos);
  EXPECT_NE(result.out.find("<rect class=\"floor\" x=\"0\" y=\"0\" width=\"6\" height=\"4\""), std::string::npos);
  // Robot 1 has no package, so it has no goal to draw.
  const std::map<int, std::vector<std::string>> goals{{0, {"0", "4"}}, {2, {"1", "5"}}};
  EXPECT_EQ(drawn(result.out, "rect", "goal", {"data-row", "data-col"}), goals);
}

TEST_F(View, PageIsSelfContainedAndCarriesTheControls) {
  const std::string page_file = path("page.html");
  const ProcessResult written = run_tool("view", {problem_, plan_, "-o", page_file});
  ASSERT_EQ(written.exit_status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  const std::string page = read_file(page_file);
  EXPECT_EQ(run_tool("view", {problem_, plan_}).out, page) << "standard output and -o differ";
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  for (const char* outside : {"http:", "https:", "src=", "href=", "url(", "@import", "<link", "<iframe", "<img"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  for (const char* control :
       {"<button id=\"play\"", "<input id=\"slider\" type=\"range\" min=\"0\" max=\"5\"", "<span id=\"step\">0</span>",
        "<svg id=\"board\"", "<title>pushplan-view: problem.json</title>",
        "<p id=\"verdict\">valid: 3 robots, sum of costs 8 (steps moved and waited, step 0 not counted), sum of path "
        "lengths 11, makespan 5</p>"})
    EXPECT_NE(page.find(control), std::string::npos) << control;
}

TEST_F(View, ShowsTheVerdictOfPlansThatBreakRulesAndOfNoPlan) {
  const std::string colliding = write("colliding.json", R"({"results":{
"0":[[[0,0],[0,1]],[[0,1],[0,2]]],"1":[[[3,0],[3,0]]],"2":[[[2,5],[1,5]],[[1,5],[0,5]]]}})");
  const ProcessResult invalid = run_tool("view", {problem_, colliding});
  ASSERT_EQ(invalid.exit_status, 0) << invalid.err;
  EXPECT_NE(invalid.out.find("<p id=\"verdict\">invalid: the package of robot 0 ends at (0, 2), not on its goal "
                             "(0, 4)</p>"),
            std::string::npos);

  const std::string null_plan = write("null.json", R"({"results":null})");
  const ProcessResult none = run_tool("view", {problem_, null_plan});
  ASSERT_EQ(none.exit_status, 0) << none.err;
  EXPECT_NE(none.out.find("<p id=\"verdict\">no plan (results is null)</p>"), std::string::npos);
  const ProcessResult starts = run_tool("view", {problem_, null_plan, "--svg", "3"});
  const std::map<int, std::vector<std::string>> at_start{{0, {"0", "0"}}, {1, {"3", "0"}}, {2, {"2", "5"}}};
  EXPECT_EQ(drawn(starts.out, "circle", "robot", {"data-row", "data-col"}), at_start);
}

TEST_F(View, RefusesPlansAndCommandLinesItCannotDraw) {
  const std::string short_plan = write("short.json", R"({"results":{"0":[[[0,0],[0,1]]]}})");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err_start;
  };
  const Case cases[] = {
      {{problem_, short_plan},
       1,
       "pushplan-view: cannot draw the plan: the plan has no entry for robot 1, but the problem has 3 tasks (robots 0 "
       "to 2)\n"},
      {{problem_}, 2, "pushplan-view: expected two files, the problem and the plan\nusage: "},
      {{problem_, plan_, "--svg"}, 2, "pushplan-view: --svg needs a value\n"},
      {{problem_, plan_, "--svg", "-1"}, 2, "pushplan-view: --svg needs a step number (0, 1, 2, ...), not \"-1\"\n"},
      {{problem_, plan_, "--svg", "1", "--svg", "2"}, 2, "pushplan-view: --svg is given twice\n"},
      {{problem_, plan_, "--fast"}, 2, "pushplan-view: unknown option --fast\n"},
      {{problem_, plan_, "-o", path("no/such/folder/page.html")},
       2,
       "pushplan-view: cannot create " + path("no/such/folder/page.html") + ": No such file or directory\n"},
      {{problem_, write("bad.json", "{\"results\":")},
       2,
       "pushplan-view: plan " + path("bad.json") +
           ": line 1, column 12: expected `null` or `{` as the value of `results`, found the end of the text\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = run_tool("view", c.arguments);
    EXPECT_EQ(result.exit_status, c.status) << c.err_start;
    EXPECT_TRUE(result.err.starts_with(c.err_start)) << result.err;
  }
}

}  // namespace
