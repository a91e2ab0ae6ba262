// pushplan-view: the static drawing of a step puts every robot, package and
// trail where the plan has them and marks delivered packages and violations;
// the page is self-contained and carries the scene its script plays; plans
// that cannot be drawn, steps past the plan's end and bad command lines are
// refused. With --lifelong the page carries a run's log coded step by step
// and the checker's verdict on it; logs that do not fit their problem are
// refused.
#include <algorithm>
#include <cstdint>
#include <filesystem>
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
// Each step is a pair of cells, the robot's and its package's; robot 1, without a package, repeats
// its own cell. Index 0 is the start, so robot 0's four entries end at step 3, robot 1's six at
// step 5 and robot 2's single one at step 0. The plan's last step is therefore 5.
const std::string PLAN = R"({"results":{
"0":[[[0,0],[0,1]],[[0,1],[0,2]],[[0,2],[0,3]],[[0,3],[0,4]]],
"1":[[[3,0],[3,0]],[[3,1],[3,1]],[[3,1],[3,1]],[[3,2],[3,2]],[[2,2],[2,2]],[[2,3],[2,3]]],
"2":[[[2,5],[1,5]]]}})";

// Attribute values of the drawn elements of one class, by robot.
std::map<int, std::vector<std::string>> drawn(const std::string& svg, const std::string& element,
                                              const std::string& cls, const std::vector<std::string>& names) {
  // The class has to be the element's first attribute. Its closing quote is part of the search, so
  // a class that merely begins with the same word is not matched.
  const std::string opening = "<" + element + " class=\"" + cls + "\"";
  // The space before the name keeps `x` from matching inside `cx`. An absent attribute gives
  // "(none)", which the tests use to check that a package is not marked as delivered.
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
    // An element without data-robot makes std::stoi throw, which fails the test. If a robot were
    // drawn twice, the later element would replace the earlier one.
    found[std::stoi(value(tag, "data-robot"))] = values;
  }
  return found;
}

// Writes the problem and the plan afresh for each test. The base SetUp must run first, as it
// creates the scratch folder that write() uses.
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
  // Expected attributes by robot number. The drawing's unit is one cell, with x along the columns
  // and y along the rows: a robot is centred at column + 0.5, row + 0.5, and a package's corner is
  // at column + 0.2, row + 0.2. At step 2 robot 0 is on (0, 2), so cx is 2.5 and cy 0.5, and its
  // package on (0, 3) has x 3.2 and y 0.2.
  struct Case {
    int step;
    Cells robots;    // row, column, cx, cy
    Cells packages;  // row, column, x, y, delivered
    // Waiting adds neither a move nor a point. At step 2 robot 1 has entries (3,0), (3,1), (3,1),
    // which make one move and two points.
    Cells trails;    // moves so far, points
  };
  const Case cases[] = {
      {0,
       {{0, {"0", "0", "0.5", "0.5"}}, {1, {"3", "0", "0.5", "3.5"}}, {2, {"2", "5", "5.5", "2.5"}}},
       {{0, {"0", "1", "1.2", "0.2", "(none)"}}, {2, {"1", "5", "5.2", "1.2", "true"}}},
       {{0, {"0", "0.5,0.5"}}, {1, {"0", "0.5,3.5"}}, {2, {"0", "5.5,2.5"}}}},
      {2,
       {{0, {"0", "2", "2.5", "0.5"}}, {1, {"3", "1", "1.5", "3.5"}}, {2, {"2", "5", "5.5", "2.5"}}},
       {{0, {"0", "3", "3.2", "0.2", "(none)"}}, {2, {"1", "5", "5.2", "1.2", "true"}}},
       {{0, {"2", "0.5,0.5 1.5,0.5 2.5,0.5"}}, {1, {"1", "0.5,3.5 1.5,3.5"}}, {2, {"0", "5.5,2.5"}}}},
      // Robot 0's package is delivered at step 3, its last.
      {3,
       {{0, {"0", "3", "3.5", "0.5"}}, {1, {"3", "2", "2.5", "3.5"}}, {2, {"2", "5", "5.5", "2.5"}}},
       {{0, {"0", "4", "4.2", "0.2", "true"}}, {2, {"1", "5", "5.2", "1.2", "true"}}},
       {{0, {"3", "0.5,0.5 1.5,0.5 2.5,0.5 3.5,0.5"}}, {1, {"2", "0.5,3.5 1.5,3.5 2.5,3.5"}}, {2, {"0", "5.5,2.5"}}}},
      // Past its last step robot 0 stands where its path ended.
      {5,
       {{0, {"0", "3", "3.5", "0.5"}}, {1, {"2", "3", "3.5", "2.5"}}, {2, {"2", "5", "5.5", "2.5"}}},
       {{0, {"0", "4", "4.2", "0.2", "true"}}, {2, {"1", "5", "5.2", "1.2", "true"}}},
       {{0, {"3", "0.5,0.5 1.5,0.5 2.5,0.5 3.5,0.5"}},
        {1, {"4", "0.5,3.5 1.5,3.5 2.5,3.5 2.5,2.5 3.5,2.5"}},
        {2, {"0", "5.5,2.5"}}}},
  };
  // Whole maps are compared, so a missing or surplus robot, package or trail fails as well as a
  // misplaced one.
  for (const auto& c : cases) {
    const ProcessResult result = run_tool("view", {problem_, plan_, "--svg", std::to_string(c.step)});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const std::string& svg = result.out;
    EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"board\"")) << svg.substr(0, 80);
    EXPECT_NE(svg.find("data-step=\"" + std::to_string(c.step) + "\" data-last-step=\"5\""), std::string::npos);
    EXPECT_EQ(drawn(svg, "circle", "robot", {"data-row", "data-col", "cx", "cy"}), c.robots) << "step " << c.step;
    EXPECT_EQ(drawn(svg, "rect", "package", {"data-row", "data-col", "x", "y", "data-delivered"}), c.packages)
        << "step " << c.step;
    EXPECT_EQ(drawn(svg, "polyline", "trail", {"data-length", "points"}), c.trails) << "step " << c.step;
  }
}

TEST_F(View, DrawsTheMapAndTheGoalsOfPackages) {
  const ProcessResult result = run_tool("view", {problem_, plan_, "--svg", "0"});
  ASSERT_EQ(result.exit_status, 0);
  // Each blocked cell is a unit square that starts at its column and then its row: (1, 1) gives M1
  // 1 and (2, 4) gives M4 2.
  EXPECT_NE(result.out.find("<path id=\"blocked\" d=\"M1 1h1v1h-1zM4 2h1v1h-1z\""), std::string::npos);
  EXPECT_NE(result.out.find("<rect class=\"floor\" x=\"0\" y=\"0\" width=\"6\" height=\"4\""), std::string::npos);
  // Robot 1 has no package, so it has no goal to draw.
  const std::map<int, std::vector<std::string>> goals{{0, {"0", "4"}}, {2, {"1", "5"}}};
  EXPECT_EQ(drawn(result.out, "rect", "goal", {"data-row", "data-col"}), goals);
}

// The scene data of PROBLEM and PLAN, as the page's script reads it.
std::string scene_data(int start) {
  return "<script id=\"scene-data\" type=\"application/json\">{\"height\":4,\"width\":6,"
         "\"map\":[\"......\",\".#....\",\"....#.\",\"......\"],\"last\":5,\"start\":" +
         std::to_string(start) +
         ",\"violation\":null,\"robots\":["
         "{\"package\":true,\"goal\":[0,4],\"delivered\":3,\"path\":[0,0,0,1,0,1,0,2,0,2,0,3,0,3,0,4]},"
         "{\"package\":false,\"path\":[3,0,3,0,3,1,3,1,3,1,3,1,3,2,3,2,2,2,2,2,2,3,2,3]},"
         "{\"package\":true,\"goal\":[1,5],\"delivered\":0,\"path\":[2,5,1,5]}]}</script>";
}

TEST_F(View, PageIsSelfContainedAndCarriesTheSceneAndTheControls) {
  const std::string page_file = path("page.html");
  const ProcessResult written = run_tool("view", {problem_, plan_, "-o", page_file});
  ASSERT_EQ(written.exit_status, 0) << written.err;
  // With -o the page goes to the file alone and standard output stays empty.
  EXPECT_EQ(written.out, "");
  const std::string page = read_file(page_file);
  EXPECT_EQ(run_tool("view", {problem_, plan_}).out, page) << "standard output and -o differ";
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  // Ways a page could load or link to something outside itself; none may occur anywhere in the
  // text, the script included.
  for (const char* outside : {"http:", "https:", "src=", "href=", "url(", "@import", "<link", "<iframe", "<img"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  // The costs leave out step 0: 3 for robot 0, 5 for robot 1 with its wait and 0 for robot 2 make
  // 8. The path lengths count it: 4 + 6 + 1 = 11. The makespan is the last step, 5.
  for (const std::string& part :
       {std::string("<button id=\"play\""),
        std::string("<input id=\"slider\" type=\"range\" min=\"0\" max=\"5\" value=\"0\""),
        std::string("<span id=\"step\">0</span>"), std::string("<button id=\"slower\""),
        std::string("<button id=\"faster\""), std::string("<button id=\"zoom-out\""), std::string("<button id=\"fit\""),
        std::string("<button id=\"zoom-in\""),
        std::string("<canvas id=\"board\" data-step=\"0\" data-last-step=\"5\">"),
        std::string("<title>pushplan-view: problem.json</title>"),
        std::string("<p id=\"verdict\">valid: 3 robots, sum of costs 8 (steps moved and waited, step 0 not counted), "
                    "sum of path lengths 11, makespan 5</p>"),
        scene_data(0)})
    EXPECT_NE(page.find(part), std::string::npos) << part;
  EXPECT_EQ(page.find("id=\"jump\""), std::string::npos) << "a valid plan has no violation to go to";
}

TEST_F(View, OpensThePageAtTheStepAsked) {
  // The first step, one in the middle and the last, which is still allowed. The slider, the step
  // shown, the canvas and the scene data must all agree on it.
  for (const std::string step : {"0", "2", "5"}) {
    const ProcessResult result = run_tool("view", {problem_, plan_, "--step", step});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    for (const std::string& part : {"max=\"5\" value=\"" + step + "\"", "<span id=\"step\">" + step + "</span>",
                                    "<canvas id=\"board\" data-step=\"" + step + "\"", scene_data(std::stoi(step))})
      EXPECT_NE(result.out.find(part), std::string::npos) << "--step " << step << ": " << part;
  }
}

TEST_F(View, MarksTheViolationOfAnInvalidPlanAndShowsTheVerdictOfNoPlan) {
  // Robot 0's package stops at (0, 2) at step 1, short of its goal (0, 4).
  const std::string short_of_goal = write("short_of_goal.json", R"({"results":{
"0":[[[0,0],[0,1]],[[0,1],[0,2]]],"1":[[[3,0],[3,0]]],"2":[[[2,5],[1,5]],[[1,5],[0,5]]]}})");
  // An invalid plan is still drawn, with exit status 0. Robot 2's package also ends off its goal,
  // on (0, 5) instead of (1, 5), but the page reports a single violation, robot 0's.
  const ProcessResult invalid = run_tool("view", {problem_, short_of_goal});
  ASSERT_EQ(invalid.exit_status, 0) << invalid.err;
  for (const char* part :
       {"<p id=\"verdict\">invalid: the package of robot 0 ends at (0, 2), not on its goal (0, 4)</p>"
        "<button id=\"jump\" type=\"button\" data-step=\"1\">go to step 1</button>",
        "\"violation\":{\"step\":1,\"cells\":[[0,2],[0,4]],\"robots\":[0]}"})
    EXPECT_NE(invalid.out.find(part), std::string::npos) << part;
  // The static drawing outlines the cells at every step and fills them at the violation's.
  for (const std::string step : {"0", "1"}) {
    const ProcessResult svg = run_tool("view", {problem_, short_of_goal, "--svg", step});
    // The violation is at step 1, so at step 0 its cells are outlined but not filled.
    const std::string fill = step == "1" ? "fill=\"#e0001b\" fill-opacity=\"0.3\"" : "fill=\"none\"";
    EXPECT_NE(
        svg.out.find("<g id=\"violation\" data-step=\"1\">\n"
                     "<rect class=\"violation\" data-row=\"0\" data-col=\"2\" x=\"2.05\" y=\"0.05\" width=\"0.9\" "
                     "height=\"0.9\" " +
                     fill +
                     " stroke=\"#e0001b\" stroke-width=\"0.1\"/>\n"
                     "<rect class=\"violation\" data-row=\"0\" data-col=\"4\" x=\"4.05\" y=\"0.05\""),
        std::string::npos)
        << "step " << step << ":\n"
        << svg.out;
  }
  // For a valid plan the word must not occur at all, so not even an empty group is written.
  EXPECT_EQ(run_tool("view", {problem_, plan_, "--svg", "1"}).out.find("violation"), std::string::npos);

  // A null result is a readable plan file that holds no plan. It is drawn as a single step 0 with
  // the robots on the start cells of their tasks.
  const std::string null_plan = write("null.json", R"({"results":null})");
  const ProcessResult none = run_tool("view", {problem_, null_plan});
  ASSERT_EQ(none.exit_status, 0) << none.err;
  EXPECT_NE(none.out.find("<p id=\"verdict\">no plan (results is null)</p>"), std::string::npos);
  EXPECT_NE(none.out.find("\"last\":0,\"start\":0,\"violation\":null,"), std::string::npos);
  const ProcessResult starts = run_tool("view", {problem_, null_plan, "--svg", "0"});
  const std::map<int, std::vector<std::string>> at_start{{0, {"0", "0"}}, {1, {"3", "0"}}, {2, {"2", "5"}}};
  EXPECT_EQ(drawn(starts.out, "circle", "robot", {"data-row", "data-col"}), at_start);
}

TEST_F(View, RefusesPlansAndCommandLinesItCannotDraw) {
  const std::string short_plan = write("short.json", R"({"results":{"0":[[[0,0],[0,1]]]}})");
  // Status 1 is for a plan that can be read but does not fit the problem, status 2 for a bad
  // command line or a file that cannot be read, parsed or created.
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err_start;
  };
  // The step is checked in two stages: first as a whole number, then against the plan's last step,
  // which is why 6 is a valid number but still refused. In the last case the text `{"results":` is
  // 11 characters long, so the error is at column 12, just past its end.
  const Case cases[] = {
      {{problem_, short_plan},
       1,
       "pushplan-view: cannot draw the plan: the plan has no entry for robot 1, but the problem has 3 tasks (robots 0 "
       "to 2)\n"},
      {{problem_}, 2, "pushplan-view: expected two files, the problem and the plan (see pushplan-view --help)\n"},
      {{problem_, plan_, "--svg"}, 2, "pushplan-view: --svg needs a value (see pushplan-view --help)\n"},
      {{problem_, plan_, "--svg", "-1"},
       2,
       "pushplan-view: --svg needs a whole number from 0 to 999999999999999999, not '-1'"
       " (see pushplan-view --help)\n"},
      {{problem_, plan_, "--svg", "1", "--svg", "2"},
       2,
       "pushplan-view: --svg is given twice; give each option once (see pushplan-view --help)\n"},
      {{problem_, plan_, "--svg", "6"}, 2, "pushplan-view: --svg 6: the plan's last step is 5\n"},
      {{problem_, plan_, "--svg", "99999999999999"},
       2,
       "pushplan-view: --svg 99999999999999: the plan's last step is 5\n"},
      {{problem_, write("null.json", R"({"results":null})"), "--svg", "1"},
       2,
       "pushplan-view: --svg 1: the plan's last step is 0\n"},
      {{problem_, plan_, "--step", "6"}, 2, "pushplan-view: --step 6: the plan's last step is 5\n"},
      {{problem_, plan_, "--step"}, 2, "pushplan-view: --step needs a value (see pushplan-view --help)\n"},
      {{problem_, plan_, "--step", "two"},
       2,
       "pushplan-view: --step needs a whole number from 0 to 999999999999999999, not 'two' (see "
       "pushplan-view --help)\n"},
      {{problem_, plan_, "--step", "1", "--step", "1"},
       2,
       "pushplan-view: --step is given twice; give each option once (see pushplan-view --help)\n"},
      {{problem_, plan_, "--step", "1", "--svg", "1"},
       2,
       "pushplan-view: --step and --svg cannot be given together (--svg draws the step it names) (see pushplan-view "
       "--help)\n"},
      {{problem_, plan_, "--fast"}, 2, "pushplan-view: unknown option '--fast' (see pushplan-view --help)\n"},
      {{problem_, plan_, "-o", path("no/such/folder/page.html")},
       2,
       "pushplan-view: cannot create " + path("no/such/folder/page.html") + ": No such file or directory\n"},
      {{problem_, write("bad.json", "{\"results\":")},
       2,
       "pushplan-view: plan " + path("bad.json") +
           ": line 1, column 12: expected `null` or `{` as the value of `results`, found the end of the text\n"},
  };
  for (const auto& c : cases) {
    const std::string out_file = path("out.txt");
    std::vector<std::string> arguments = c.arguments;
    // Gives the case an output file so that the loop can check it is not created. The option goes
    // in front because some cases end with an option lacking its value; appended, `-o` would be
    // taken as that value.
    if (std::find(arguments.begin(), arguments.end(), "-o") == arguments.end())
      arguments.insert(arguments.begin(), {"-o", out_file});
    const ProcessResult result = run_tool("view", arguments);
    EXPECT_EQ(result.exit_status, c.status) << c.err_start;
    // Only the start is compared, so a message may go on after the text given.
    EXPECT_TRUE(result.err.starts_with(c.err_start)) << result.err;
    EXPECT_FALSE(std::filesystem::exists(out_file)) << "refused, yet wrote " << out_file << ": " << c.err_start;
  }
}

// A lifelong problem of the competition's formats on a 2 x 5 map, (1, 3)
// blocked: robot 0 starts on (0, 0) and robot 1 on (1, 4); task 0 takes a
// package from (0, 2) to (0, 4), task 1 is a visit to (1, 0).
class ViewLifelong : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    write("small.map", "type octile\nheight 2\nwidth 5\nmap\n.....\n...@.\n");
    write("small.agents", "# robots\n2\n0\n9\n");
    write("small.tasks", "# tasks\n2\n2,4\n5\n");
    // Names the other files without a folder, so they have to lie beside it in the scratch folder.
    problem_ = write("small.json", R"({"mapFile": "small.map", "agentFile": "small.agents", "teamSize": 2,
"taskFile": "small.tasks", "numTasksReveal": 1})");
  }

  // Robot 0 visits (1, 0) at step 1, walks beside task 0's cell, where its
  // package appears at step 4, pushes it onto (0, 4) at step 8 and then waits
  // 21 steps; robot 1 never moves. `cells` replaces robot 0's cells of the
  // steps it names.
  std::string log(const std::map<size_t, std::string>& cells = {}, const std::string& head = "") const {
    // Cells of robot 0 and its package at steps 0 to 8, with -1 for no package. From step 4 to 6
    // the package waits on cell 2; the robot reaches cell 1, to its west, at step 6 and pushes it
    // to 3 and then 4.
    const int robot[] = {0, 5, 5, 6, 7, 6, 1, 2, 3};
    const int package[] = {-1, -1, -1, -1, 2, 2, 2, 3, 4};
    std::string steps;
    for (size_t step = 0; step <= 30; ++step) {
      steps += step > 0 ? "," : "";
      // From step 9 on the robot stays on cell 3 and its package is gone. Both arrays have nine
      // entries, so they must not be read beyond step 8.
      const std::string own = step < 9 ? std::to_string(robot[step]) + "," + std::to_string(package[step]) : "3,-1";
      // A replacement is pasted in as it stands, which lets a test break the log: "6" alone leaves
      // the step with three cells instead of four. Robot 1's pair follows, on cell 9 without a
      // package.
      steps += "[" + (cells.contains(step) ? cells.at(step) : own) + ",9,-1]";
    }
    // `head` replaces everything before "steps" and so must open the object and end in a comma.
    // Steps, events and figures stay the same, so a different head disagrees with the problem
    // without altering the run.
    return (head.empty() ? R"({"lifelong":1,"height":2,"width":5,"robots":2,)" : head) + "\"steps\":[" + steps +
           R"(],"events":[[0,"revealed",0,-1],[0,"revealed",1,-1],[0,"assigned",1,0],[1,"visited",1,0],
[2,"assigned",0,0],[4,"appeared",0,0],[8,"delivered",0,0]],"figures":{"tasks_finished":2,"tasks_skipped":0}})";
  }

  std::string problem_;
};

// The step codes of a page, decoded apart from the viewer by the model that
// step_coder.h describes: base64, then an adaptive binary range decoder over
// each code's four bits in a tree per context of the robot's two codes before.
std::vector<int> decoded_steps(const std::string& text, size_t robots, size_t count) {
  // The position of a digit in this string is its six-bit value.
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> bytes;
  uint32_t group = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '=') break;
    // Older bits stay above the new ones in `group`; the cast to a byte below keeps only the eight
    // wanted, so they need no clearing.
    group = (group << 6) | static_cast<uint32_t>(digits.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>(group >> bits));
    }
  }
  size_t at = 0;
  // Past the end of the data zeros are read, so a short text gives wrong codes instead of a read
  // out of bounds.
  const auto next = [&] { return at < bytes.size() ? bytes[at++] : 0; };
  uint32_t range = 0xFFFFFFFFu, code = 0;
  // Five bytes go into 32 bits, so the first is shifted out and the decoder starts on the four
  // after it.
  for (int i = 0; i < 5; ++i) code = (code << 8) | next();
  // 256 contexts of 16 slots each. A probability is that of a 0 bit in parts of 2048, so 1024
  // starts each at one half.
  std::vector<uint16_t> probabilities(256 * 16, 1024);
  std::vector<int> before(robots, 0), two_before(robots, 0), codes;
  for (size_t i = 0; i < count; ++i) {
    // The codes of a step are stored robot by robot, so code i belongs to robot i % robots and to
    // step i / robots + 1.
    const size_t robot = i % robots;
    // Two codes of 0 to 15 choose one of 256 contexts. When the last code is 0 and the one before
    // it 2, the context is 0 * 16 + 2 and its slots start at 32.
    const size_t base = static_cast<size_t>(before[robot] * 16 + two_before[robot]) * 16;
    // Walks down a binary tree whose root is node 1, so slot 0 of a context stays unused. Four
    // bits lead to a node from 16 to 31, and subtracting 16 gives the code: the bits 0010 visit 2,
    // 4, 9 and 18, which is code 2.
    int node = 1;
    for (int bit = 0; bit < 4; ++bit) {
      uint16_t& p = probabilities[base + static_cast<size_t>(node)];
      // Splits the range in proportion to p; a code below the bound is a 0 bit. Since p stays
      // between 31 and 2017, both parts are non-empty.
      const uint32_t bound = (range >> 11) * p;
      if (code < bound) {
        range = bound;
        // Moves the probability by a thirty-second of the distance towards the bit just seen: from
        // 1024 to 1056 after a 0, and to 992 after a 1 in the other branch. The encoder must adapt
        // in the same way or all later codes go wrong.
        p = static_cast<uint16_t>(p + ((2048 - p) >> 5));
        node = node * 2;
      } else {
        code -= bound;
        range -= bound;
        p = static_cast<uint16_t>(p - (p >> 5));
        node = node * 2 + 1;
      }
      // Takes in another byte whenever the range falls below 2^24, so that the shift by 11 above
      // still leaves enough precision for the split.
      while (range < (1u << 24)) {
        range <<= 8;
        code = (code << 8) | next();
      }
    }
    codes.push_back(node - 16);
    // The older code must be saved before the newer one overwrites it, as the next context of this
    // robot depends on both.
    two_before[robot] = before[robot];
    before[robot] = node - 16;
  }
  return codes;
}

// The text between `before` and the next quote.
std::string member_text(const std::string& page, const std::string& before) {
  const size_t at = page.find(before);
  if (at == std::string::npos) return "(none)";
  const size_t from = at + before.size();
  return page.substr(from, page.find('"', from) - from);
}

TEST_F(ViewLifelong, PageCarriesTheRunCodedStepByStepAndItsVerdict) {
  // Robot 0's steps 1 to 30 coded move + 5 * package (see lifelong_scene.h):
  // down 2, stay 0, right 4, right with its package placed anew 14, left 3,
  // up 1, twice right pushing 9, stay with its package gone 10, then 21
  // stays; robot 1 stays 30 steps. Steps 4 and 9 are listed as jumps, with
  // the cells after them. The map's runs: 8 free, 1 blocked, 1 free.
  const std::vector<int> robot_0 = {2, 0, 4, 14, 3, 1, 9, 9, 10, 0, 0, 0, 0, 0, 0,
                                    0, 0, 0, 0,  0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0};
  // A robot that steps two cells at once, code 15, is drawn as a jump, and
  // the verdict names the step the checker refuses.
  std::vector<int> jumped_0 = robot_0;
  // Index 1 is step 2, because step 0 has no code. The robot jumps from cell 5 to 7, then one step
  // left brings it to 6, where the unchanged log has it at step 3, so the remaining codes still
  // hold.
  jumped_0[1] = 15;
  jumped_0[2] = 3;
  const std::string data =
      R"(<script id="scene-data" type="application/json">{"height":2,"width":5,"robots":2,"last":30,"start":)";
  // The run lengths 8, 1, 1 as bytes are CAEB in base64. `first` holds the cells of step 0, the
  // robot's and its package's for each robot.
  const std::string head = R"(,"map":"CAEB","first":[0,-1,9,-1],"moves":")";
  // Jumps are groups of four: step, robot, robot's cell, package's cell. Events are groups of
  // step, kind, task and robot, with the kinds assigned 0, appeared 1, delivered 2 and visited 3,
  // so 8,2,0,0 is task 0 delivered by robot 0 at step 8. The log's two "revealed" events are left
  // out of the page.
  const std::string tail = R"(","jumps":[4,0,7,2,9,0,3,-1],"events":[0,0,1,0,1,3,1,0,2,0,0,0,4,1,0,0,8,2,0,0],)"
                           R"("tasks":{"0":[2,4],"1":[5]}}</script>)";
  // `codes_of_robot_0` is compared with the decoded moves, while `parts` are texts that must occur
  // somewhere in the page.
  struct Case {
    std::string name;
    std::string log;
    std::vector<std::string> options;
    std::vector<int> codes_of_robot_0;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"valid",
       log(),
       {},
       robot_0,
       {data + "0" + head, tail, "<p id=\"verdict\">valid: 30 steps, 2 tasks finished, 0 skipped</p>",
        "<input id=\"slider\" type=\"range\" min=\"0\" max=\"30\" value=\"0\"",
        "<canvas id=\"board\" data-step=\"0\" data-last-step=\"30\" data-robots=\"2\">",
        "<title>pushplan-view: valid.log</title>", "<input id=\"find\" type=\"number\" min=\"0\" max=\"1\"",
        "<button id=\"find-go\"", "<input id=\"follow\" type=\"checkbox\">", "<input id=\"heat\" type=\"checkbox\">",
        "<canvas id=\"chart\"", "<details id=\"legend\" open><summary>legend</summary>", "<span id=\"finished\">"}},
      {"opened",
       log(),
       {"--step", "30"},
       robot_0,
       {data + "30" + head, tail, "max=\"30\" value=\"30\"", "data-step=\"30\""}},
      {"jumped",
       log({{2, "7,-1"}}),
       {},
       jumped_0,
       {R"(","jumps":[2,0,7,-1,4,0,7,2,9,0,3,-1],)",
        "<p id=\"verdict\">invalid: robot 0 jumps from (1, 0) to (1, 2) at step 2</p>"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--lifelong", problem_, write(c.name + ".log", c.log)};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProcessResult result = run_tool("view", arguments);
    // The jumped run must succeed too: a log that the checker finds invalid is still drawn, with
    // the verdict on the page.
    ASSERT_EQ(result.exit_status, 0) << c.name << ": " << result.err;
    EXPECT_EQ(result.err, "") << c.name;
    for (const char* outside : {"http:", "https:", "src=", "href=", "url(", "@import", "<link", "<iframe", "<img"})
      EXPECT_EQ(result.out.find(outside), std::string::npos) << c.name << ": " << outside;
    for (const std::string& part : c.parts)
      EXPECT_NE(result.out.find(part), std::string::npos) << c.name << ": " << part;
    std::vector<int> codes;
    // Robot 1 stays throughout, so its code 0 follows each of robot 0's, making 60 codes for 30
    // steps.
    for (const int code : c.codes_of_robot_0) codes.insert(codes.end(), {code, 0});
    EXPECT_EQ(decoded_steps(member_text(result.out, "\"moves\":\""), 2, codes.size()), codes) << c.name;
  }
}

TEST_F(ViewLifelong, RefusesLogsThatDoNotFitTheProblem) {
  struct Case {
    std::string log;
    std::vector<std::string> options;
    int status;
    std::string err;
  };
  // These heads contradict the problem, the first with six columns instead of five and the second
  // with three robots instead of two. The steps still hold two robots, so the expected message
  // about the team depends on that check coming before the one on the steps.
  const std::string wide = R"({"lifelong":1,"height":2,"width":6,"robots":2,)";
  const std::string three = R"({"lifelong":1,"height":2,"width":5,"robots":3,)";
  // Status 1 is for a log that does not fit the problem, status 2 for a text that is no log or for
  // options that cannot apply. The map has cells 0 to 9, so 10 is the first number off it, and the
  // log ends at step 30, so 31 is the first step refused.
  const Case cases[] = {
      {log({}, wide), {}, 1, "pushplan-view: cannot draw the log: the log's map is 2 x 6, the problem's is 2 x 5\n"},
      {log({}, three), {}, 1, "pushplan-view: cannot draw the log: the log has 3 robots, the problem's team has 2\n"},
      {log({{5, "6"}}),
       {},
       1,
       "pushplan-view: cannot draw the log: step 5 holds 3 cells, not 2 for each of 2 robots\n"},
      {log({{7, "10,-1"}}),
       {},
       1,
       "pushplan-view: cannot draw the log: at step 7 robot 0 is on cell 10, off the map of 10 cells\n"},
      {log({{7, "2,12"}}),
       {},
       1,
       "pushplan-view: cannot draw the log: at step 7 the package of robot 0 is on cell 12, off the map of 10 "
       "cells\n"},
      {"[1,2]", {}, 2, "pushplan-view: log LOG: the log is not a JSON object\n"},
      {log(), {"--step", "31"}, 2, "pushplan-view: --step 31: the log's last step is 30\n"},
      {log(),
       {"--svg", "3"},
       2,
       "pushplan-view: --svg draws a step of a plan, not of a lifelong log (see pushplan-view --help)\n"},
  };
  for (const auto& c : cases) {
    const std::string log_file = write("run.log", c.log);
    const std::string out_file = path("out.html");
    std::vector<std::string> arguments = {"--lifelong", problem_, log_file, "-o", out_file};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProcessResult result = run_tool("view", arguments);
    std::string err = c.err;
    // Stands for the path of the log, which is known only once the file is written. The search is
    // case-sensitive, so the lower-case "log" elsewhere in a message is left alone.
    if (const size_t at = err.find("LOG"); at != std::string::npos) err.replace(at, 3, log_file);
    EXPECT_EQ(result.exit_status, c.status) << err;
    EXPECT_EQ(result.err, err);
    EXPECT_FALSE(std::filesystem::exists(out_file)) << "refused, yet wrote " << out_file << ": " << err;
  }
  // A valid log, so that the refusals below come from the arguments alone.
  const std::string log_file = write("run.log", log());
  const std::string missing = path("missing.json");
  struct Refused {
    std::vector<std::string> arguments;
    std::string err_start;
  };
  const Refused refused[] = {
      {{"--lifelong", problem_},
       "pushplan-view: expected two files, the problem and the log (see pushplan-view --help)\n"},
      {{"--lifelong", "-", log_file},
       "pushplan-view: the problem of --lifelong is read from its file, not standard input\n"},
      {{"--lifelong", missing, log_file}, "pushplan-view: cannot read " + missing + "\n"},
      {{"--lifelong", problem_, path("none.log")}, "pushplan-view: cannot open " + path("none.log")},
  };
  for (const auto& c : refused) {
    // No -o here: the page would go to standard output, which must therefore stay empty after a
    // refusal.
    const ProcessResult result = run_tool("view", c.arguments);
    EXPECT_EQ(result.exit_status, 2) << c.err_start;
    EXPECT_TRUE(result.err.starts_with(c.err_start)) << result.err;
    EXPECT_EQ(result.out, "") << c.err_start;
  }
}

}  // namespace
