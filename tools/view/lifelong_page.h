// The viewer page of a lifelong run: one self-contained HTML document, as the
// plan's page is, that plays the executed steps of a log on a canvas. Beside
// the plan page's controls (#play, #slider, #step, #slower, #faster, #speed,
// #zoom-out, #fit, #zoom-in, #verdict, #info) it has the count of tasks
// finished (#finished), a chart of tasks finished per window of steps
// (#chart), a box to find a robot by its number (#find, #find-go), a view
// that follows the selected robot (#follow), a heat map of where robots on a
// task wait (#heat) and a legend (#legend). The page opens at `start_step`
// unless its address names a step ("#step=N").
#pragma once

#include <cstddef>
#include <string>

#include "view/lifelong_scene.h"

std::string render_lifelong_page(const LifelongScene& scene, const std::string& title, size_t start_step);

// The lifelong page's own script parts, in the order they run (after the
// shared PAGE_SCRIPT_MAP; the view's zoom and pan, PAGE_SCRIPT_VIEW, runs
// between the heat map and the drawing, the shared controls,
// PAGE_SCRIPT_CONTROLS, between the last two), and its style beside the plan
// page's.
extern const char* const LIFELONG_SCRIPT_SCENE;
extern const char* const LIFELONG_SCRIPT_HEAT;
extern const char* const LIFELONG_SCRIPT_DRAW;
extern const char* const LIFELONG_SCRIPT_CONTROLS;
extern const char* const LIFELONG_STYLE;
