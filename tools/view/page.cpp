#include "view/page.h"

#include "view/svg.h"

namespace {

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

// The plans as the script reads them: per robot a flat list row, column,
// package row, package column for every step. Numbers only, so the text can
// stand inside a script element as it is.
std::string scene_data(const Scene& scene) {
  std::string out = "{\"last\":" + std::to_string(scene.last_step) + ",\"robots\":[";
  for (size_t robot = 0; robot < scene.robots.size(); ++robot) {
    const SceneRobot& r = scene.robots[robot];
    if (robot > 0) out += ',';
    out += r.has_package ? "{\"package\":true,\"path\":[" : "{\"package\":false,\"path\":[";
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

std::string render_page(const Scene& scene, const std::string& title) {
  const std::string last = std::to_string(scene.last_step);
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<title>" + escape_html(title) + "</title>\n";
  out += "<style>\n";
  out += PAGE_STYLE;
  out += "</style>\n</head>\n<body>\n";
  out += "<header><h1>" + escape_html(title) + "</h1>\n";
  out += "<p id=\"verdict\">" + escape_html(scene.verdict) + "</p></header>\n";
  out += "<div id=\"controls\">\n<button id=\"play\" type=\"button\" aria-pressed=\"false\">Play</button>\n";
  out += "<input id=\"slider\" type=\"range\" min=\"0\" max=\"" + last +
         "\" value=\"0\" step=\"1\" aria-label=\"step\">\n";
  out += "<span id=\"step-box\">step <span id=\"step\">0</span> of <span id=\"last-step\">" + last + "</span></span>\n";
  out += "<span id=\"keys\">&larr; &rarr; step, space plays or pauses</span>\n</div>\n";
  out += "<div id=\"frame\">\n" + render_svg(scene, 0, SvgForm::Inline) + "</div>\n";
  out += "<script id=\"scene-data\" type=\"application/json\">" + scene_data(scene) + "</script>\n";
  out += "<script>\n";
  out += PAGE_SCRIPT;
  out += "</script>\n</body>\n</html>\n";
  return out;
}
