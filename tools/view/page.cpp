#include "view/page.h"

#include "model/text.h"

std::string escape_html(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

void button(std::string& out, const char* id, const char* title, const char* label) {
  out += cat("<button id=\"", id, "\" type=\"button\" title=\"", title, "\" aria-label=\"", title, "\">", label,
             "</button>");
}

namespace {

std::string cell_pair(Cell cell) { return cat("[", std::to_string(cell.row), ",", std::to_string(cell.column), "]"); }

// The map as one string per row, '#' for a blocked cell and '.' for a free one.
void map_rows(std::string& out, const CellMap& map) {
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
    out += r.has_package ? cat("{\"package\":true,\"goal\":", cell_pair(r.goal)) : std::string("{\"package\":false");
    if (r.delivered_from) out += ",\"delivered\":" + std::to_string(*r.delivered_from);
    out += ",\"path\":[";
    for (size_t t = 0; t < r.plan.size(); ++t) {
      const PlanStep& step = r.plan[t];
      if (t > 0) out += ',';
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
  const std::string last = std::to_string(scene.last_step);
  const std::string start = std::to_string(start_step);
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<title>" + escape_html(title) + "</title>\n";
  out += "<style>\n";
  out += PAGE_STYLE;
  out += "</style>\n</head>\n<body>\n";
  out += "<header><h1>" + escape_html(title) + "</h1>\n";
  out += "<p id=\"verdict\">" + escape_html(scene.verdict) + "</p>";
  if (scene.violation) {
    const std::string step = std::to_string(scene.violation->step);
    out += "<button id=\"jump\" type=\"button\" data-step=\"" + step + "\">go to step " + step + "</button>";
  }
  out += "</header>\n";
  out += "<div id=\"controls\">\n<button id=\"play\" type=\"button\" aria-pressed=\"false\">Play</button>\n";
  out += "<input id=\"slider\" type=\"range\" min=\"0\" max=\"" + last + "\" value=\"" + start +
         "\" step=\"1\" aria-label=\"step\">\n";
  out += "<span id=\"step-box\">step <span id=\"step\">" + start + "</span> of <span id=\"last-step\">" + last +
         "</span></span>\n";
  out += "<span class=\"group\">speed ";
  button(out, "slower", "slower ([)", "&minus;");
  out += "<span id=\"speed\">1x, 4 steps/s</span>";
  button(out, "faster", "faster (])", "+");
  out += "</span>\n<span class=\"group\">zoom ";
  button(out, "zoom-out", "zoom out (-)", "&minus;");
  button(out, "fit", "fit the map to the window (0)", "fit");
  button(out, "zoom-in", "zoom in (+)", "+");
  out += "</span>\n<span id=\"delivered\"></span>\n</div>\n";
  out += "<p id=\"info\"></p>\n";
  out += "<div id=\"frame\"><canvas id=\"board\" data-step=\"" + start + "\" data-last-step=\"" + last +
         "\"></canvas></div>\n";
  out += "<script id=\"scene-data\" type=\"application/json\">" + scene_data(scene, start_step) + "</script>\n";
  out += "<script>\n(function () {\n\"use strict\";\n";
  for (const char* part :
       {PAGE_SCRIPT_SCENE, PAGE_SCRIPT_VIEW, PAGE_SCRIPT_DRAW, PAGE_SCRIPT_CONTROLS, PAGE_SCRIPT_PLAN_CONTROLS,
        PAGE_SCRIPT_PLAYBACK})
    out += part;
  out += "})();\n</script>\n</body>\n</html>\n";
  return out;
}
