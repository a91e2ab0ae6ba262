// The frame both viewer pages share: the HTML document with its header and
// verdict, the controls both have (play, slider, step, speed, zoom), the info
// line, the map's canvas, the scene's data and the script, each page adding
// its own pieces where the frame leaves room for them. Nothing in it refers
// to another file, so the page stands alone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A page's pieces: text is escaped by the frame, the rest is HTML as it stands.
struct PageFrame {
  std::string title;    // text
  std::string verdict;  // text
  size_t last_step = 0;
  size_t start_step = 0;
  std::vector<const char*> styles;
  std::string header;               // after the verdict
  std::string controls;             // after the zoom buttons
  std::string below_controls;       // before the info line
  std::string board_data;           // more attributes of the canvas, each ` data-name="value"`
  std::string over_board;           // in the map's frame, after the canvas
  std::string scene_data;           // the JSON of #scene-data, which must not hold "</"
  std::vector<const char*> script;  // the script's parts, in the order they run
};

std::string render_frame(const PageFrame& page);

// Text made safe inside an element or an attribute, and a button with its title.
std::string escape_html(const std::string& text);
void button(std::string& out, const char* id, const char* title, const char* label);
