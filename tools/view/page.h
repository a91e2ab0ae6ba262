// The viewer page: one self-contained HTML document (inline style, script and
// SVG; no network, no other file) that plays a plan. It shows the drawing of
// render_svg, a play/pause button (#play), a step slider (#slider), the current
// step (#step) and the verdict (#verdict); the arrow keys step back and forth.
#pragma once

#include <string>

#include "view/scene.h"

std::string render_page(const Scene& scene, const std::string& title);

// The page's script and style, kept apart from the markup.
extern const char* const PAGE_SCRIPT;
extern const char* const PAGE_STYLE;
