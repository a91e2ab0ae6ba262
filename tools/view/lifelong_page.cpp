#include "view/lifelong_page.h"

#include "model/text.h"
#include "view/page.h"
#include "view/page_frame.h"
#include "view/step_coder.h"

namespace {

template <class Numbers>
void number_list(std::string& out, const Numbers& numbers) {
  out += '[';
  bool first = true;
  for (const auto number : numbers) {
    if (!first) out += ',';
    first = false;
    out += std::to_string(number);
  }
  out += ']';
}

// The run as the script reads it: the map's runs and the steps' codes, range
// coded, in base64 (see lifelong_scene.h and step_coder.h), the cells of step 0, the jumps and the
// events as flat lists of numbers, and the cells of the tasks given out.
// Numbers, base64 and the keys only, so the text can stand inside a script
// element as it is.
std::string scene_data(const LifelongScene& scene, size_t start_step) {
  std::string out = cat("{\"height\":", std::to_string(scene.map.height),
                        ",\"width\":", std::to_string(scene.map.width), ",\"robots\":", std::to_string(scene.robots));
  out += ",\"last\":" + std::to_string(scene.last_step) + ",\"start\":" + std::to_string(start_step);
  out += ",\"map\":\"" + base64(map_runs(scene.map)) + "\",\"first\":";
  number_list(out, scene.first);
  out += ",\"moves\":\"" + base64(code_steps(scene.codes, scene.robots)) + "\",\"jumps\":";
  std::vector<int64_t> flat;
  for (const LifelongJump& jump : scene.jumps)
    flat.insert(flat.end(), {static_cast<int64_t>(jump.step), static_cast<int64_t>(jump.robot), jump.robot_cell,
                             jump.package_cell});
  number_list(out, flat);
  flat.clear();
  for (const LifelongSceneEvent& event : scene.events)
    flat.insert(flat.end(),
                {static_cast<int64_t>(event.step), static_cast<int64_t>(event.kind), event.task, event.robot});
  out += ",\"events\":";
  number_list(out, flat);
  out += ",\"tasks\":{";
  bool first = true;
  for (const auto& [task, cells] : scene.task_cells) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += std::to_string(task);
    out += "\":";
    number_list(out, cells);
  }
  out += "}}";
  return out;
}

// Folded away with a click on its summary, so that it hides no corner of the map for good.
void legend(std::string& out) {
  out += "<details id=\"legend\" open><summary>legend</summary>";
  out += "<span><i class=\"swatch robot\"></i>robot (a colour each)</span>";
  out += "<span><i class=\"swatch package\"></i>its package</span>";
  out += "<span><i class=\"swatch destination\"></i>the package's last cell</span>";
  out += "<span><i class=\"swatch selected\"></i>selected robot, its errands numbered</span>";
  out += "<span class=\"heat-key\"><i class=\"swatch heat\"></i>waits of robots on a task, few to many</span>";
  out += "</details>";
}

}  // namespace

std::string render_lifelong_page(const LifelongScene& scene, const std::string& title, size_t start_step) {
  PageFrame page;
  page.title = title;
  page.verdict = scene.verdict;
  page.last_step = scene.last_step;
  page.start_step = start_step;
  page.styles = {PAGE_STYLE, LIFELONG_STYLE};
  std::string& controls = page.controls;
  controls += "<span id=\"finished\"></span>\n";
  controls += "<span class=\"group\"><input id=\"find\" type=\"number\" min=\"0\" max=\"" +
              std::to_string(scene.robots > 0 ? scene.robots - 1 : 0) +
              "\" placeholder=\"robot\" aria-label=\"robot number\">";
  button(controls, "find-go", "find the robot (Enter)", "find");
  controls += "</span>\n<label class=\"group\"><input id=\"follow\" type=\"checkbox\">follow</label>\n";
  controls += "<label class=\"group\"><input id=\"heat\" type=\"checkbox\">wait heat map</label>\n";
  page.below_controls =
      "<div id=\"chart-box\"><canvas id=\"chart\" aria-label=\"tasks finished per window of steps\"></canvas></div>\n";
  page.board_data = " data-robots=\"" + std::to_string(scene.robots) + "\"";
  legend(page.over_board);
  page.scene_data = scene_data(scene, start_step);
  page.script = {PAGE_SCRIPT_MAP,      LIFELONG_SCRIPT_SCENE, LIFELONG_SCRIPT_HEAT,     PAGE_SCRIPT_VIEW,
                 LIFELONG_SCRIPT_DRAW, PAGE_SCRIPT_CONTROLS,  LIFELONG_SCRIPT_CONTROLS, PAGE_SCRIPT_PLAYBACK};
  return render_frame(page);
}
