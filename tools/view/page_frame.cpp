/*
 * Builds a whole HTML page by appending to one string in document order. The title and verdict
 * pass through escape_html, the other pieces go in unchanged, and button appends its markup to the
 * same string. The controls and canvas precede the scripts, so a script can find them by id as
 * soon as it runs.
 */
#include "view/page_frame.h"

#include "model/text.h"

// Each input character is looked at once, so the ampersand of an entity just written is not
// escaped again: a<b becomes a&lt;b.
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

// The arguments are not escaped, so a label can be an entity such as &minus;.
void button(std::string& out, const char* id, const char* title, const char* label) {
  out += cat("<button id=\"", id, "\" type=\"button\" title=\"", title, "\" aria-label=\"", title, "\">", label,
             "</button>");
}

std::string render_frame(const PageFrame& page) {
  const std::string last = std::to_string(page.last_step);
  const std::string start = std::to_string(page.start_step);
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<title>" + escape_html(page.title) + "</title>\n";
  out += "<style>\n";
  for (const char* style : page.styles) out += style;
  out += "</style>\n</head>\n<body>\n";
  out += "<header><h1>" + escape_html(page.title) + "</h1>\n";
  out += "<p id=\"verdict\">" + escape_html(page.verdict) + "</p>";
  out += page.header;
  out += "</header>\n";
  out += "<div id=\"controls\">\n<button id=\"play\" type=\"button\" aria-pressed=\"false\">Play</button>\n";
  // Both ends count: a last_step of 9 gives ten positions, 0 to 9.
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
  out += "</span>\n";
  out += page.controls;
  out += "</div>\n";
  out += page.below_controls;
  out += "<p id=\"info\"></p>\n";
  out += "<div id=\"frame\"><canvas id=\"board\" data-step=\"" + start + "\" data-last-step=\"" + last + "\"" +
         page.board_data + "></canvas>";
  out += page.over_board;
  out += "</div>\n";
  // Browsers don't decode entities inside a script element, so escaping here would corrupt the
  // JSON.
  out += "<script id=\"scene-data\" type=\"application/json\">" + page.scene_data + "</script>\n";
  out += "<script>\n(function () {\n\"use strict\";\n";
  // All parts share one function scope, so later parts can use the constants of earlier ones.
  for (const char* part : page.script) out += part;
  out += "})();\n</script>\n</body>\n</html>\n";
  return out;
}
