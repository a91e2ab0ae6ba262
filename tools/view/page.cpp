#include "view/page.h"

#include "model/text.h"
#include "view/page_frame.h"

namespace {

std::string cell_pair(Cell cell) { return cat("[", std::to_string(cell.row), ",", std::to_string(cell.column), "]"); }

// The map as one string per row, '#' for a blocked cell and '.' for a free one.
void map_rows(std::string& out, const CellMap& map) {
  // Writes the key with its value but no comma after it; the caller places the commas between
  // members, here and for violation_data.
  out += "\"map\":[";
  for (int32_t row = 0; row < map.height; ++row) {
    out += row > 0 ? ",\"" : "\"";
    for (int32_t column = 0; column < map.width; ++column) out += is_free(map, {row, column}) ? '.' : '#';
    out += '"';
  }
  out += ']';
}

void violation_data(std::string& out, const std::optional<Violation>& violation) {
  out += "\"violation\":";
  // A plan without a violation still gets the key, with null, so the member is present in either
  // case.
  if (!violation) {
    out += "null";
    return;
  }
  out += "{\"step\":" + std::to_string(violation->step) + ",\"cells\":[";
  for (size_t i = 0; i < violation->cells.size(); ++i) {
    if (i > 0) out += ',';
    out += cell_pair(violation->cells[i]);
  }
  out += "],\"robots\":[";
  for (size_t i = 0; i < violation->robots.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(violation->robots[i]);
  }
  out += "]}";
}

// The scene as the script reads it. Per robot its goal, the step its package
// is delivered at, and a flat list row, column, package row, package column
// for every step. Numbers and the map's
// two characters only, so the text can stand inside a script element as it is.
std::string scene_data(const Scene& scene, size_t start_step) {
  std::string out =
      cat("{\"height\":", std::to_string(scene.map.height), ",\"width\":", std::to_string(scene.map.width), ",");
  map_rows(out, scene.map);
  out += ",\"last\":" + std::to_string(scene.last_step) + ",\"start\":" + std::to_string(start_step) + ",";
  violation_data(out, scene.violation);
  out += ",\"robots\":[";
  for (size_t robot = 0; robot < scene.robots.size(); ++robot) {
    const SceneRobot& r = scene.robots[robot];
    if (robot > 0) out += ',';
    // Opens the robot's object, which is closed after its path. A robot without a package gets no
    // goal here.
    out += r.has_package ? cat("{\"package\":true,\"goal\":", cell_pair(r.goal)) : std::string("{\"package\":false");
    // The key is left out when there is no delivery step, which keeps that case apart from a
    // delivery at step 0.
    if (r.delivered_from) out += ",\"delivered\":" + std::to_string(*r.delivered_from);
    out += ",\"path\":[";
    for (size_t t = 0; t < r.plan.size(); ++t) {
      const PlanStep& step = r.plan[t];
      if (t > 0) out += ',';
      // Four numbers are written for every step, even for a robot without a package, so step t
      // always starts at index 4t: step 2 is at 8 to 11. Dropping the package pair for some robots
      // would break that indexing.
      out += std::to_string(step.robot.row) + ',' + std::to_string(step.robot.column) + ',' +
             std::to_string(step.package.row) + ',' + std::to_string(step.package.column);
    }
    out += "]}";
  }
  out += "]}";
  return out;
}

}  // namespace

std::string render_page(const Scene& scene, const std::string& title, size_t start_step) {
  PageFrame page;
  page.title = title;
  page.verdict = scene.verdict;
  page.last_step = scene.last_step;
  page.start_step = start_step;
  page.styles = {PAGE_STYLE};
  if (scene.violation) {
    const std::string step = std::to_string(scene.violation->step);
    page.header = "<button id=\"jump\" type=\"button\" data-step=\"" + step + "\">go to step " + step + "</button>";
  }
  page.controls = "<span id=\"delivered\"></span>\n";
  page.scene_data = scene_data(scene, start_step);
  page.script = {PAGE_SCRIPT_MAP,      PAGE_SCRIPT_SCENE,         PAGE_SCRIPT_VIEW,    PAGE_SCRIPT_DRAW,
                 PAGE_SCRIPT_CONTROLS, PAGE_SCRIPT_PLAN_CONTROLS, PAGE_SCRIPT_PLAYBACK};
  return render_frame(page);
}
