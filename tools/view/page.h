// The viewer page: one self-contained HTML document (inline style, script and
// scene data; no network, no other file) that plays a plan on a canvas fitted
// to the window. Its controls: play/pause (#play), the step slider (#slider),
// the step shown (#step), the speed (#slower, #faster, #speed), the zoom
// (#zoom-out, #fit, #zoom-in), the verdict (#verdict) with a jump to the
// violation of an invalid plan (#jump), the delivered count (#delivered) and
// the selected robot's cells (#info). The page opens at `start_step` unless its
// address names a step ("#step=N").
#pragma once

#include <cstddef>
#include <string>

#include "view/scene.h"

std::string render_page(const Scene& scene, const std::string& title, size_t start_step);

// The page's script, in the order it runs, and its style. The map, the view,
// the controls and playback are both pages' (page_controls.cpp says what a
// page's own controls hand to the shared ones); the rest is the plan page's own.
extern const char* const PAGE_SCRIPT_MAP;
extern const char* const PAGE_SCRIPT_SCENE;
extern const char* const PAGE_SCRIPT_VIEW;
extern const char* const PAGE_SCRIPT_DRAW;
extern const char* const PAGE_SCRIPT_CONTROLS;
extern const char* const PAGE_SCRIPT_PLAN_CONTROLS;
extern const char* const PAGE_SCRIPT_PLAYBACK;
extern const char* const PAGE_STYLE;
