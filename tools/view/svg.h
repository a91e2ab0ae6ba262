// The drawing of one step as SVG: the map (free floor, blocked cells, grid
// lines), each robot's goal, the trails travelled up to the step, the packages
// (delivered ones dark with a tick), the robots and the cells of an invalid
// plan's violation. One unit is one cell, cell (row, column) spans x = column ..
// column + 1 and y = row .. row + 1. Every drawn robot, package, goal and trail
// carries data-robot (and data-row/data-col or data-length) so that what is
// drawn can be read back from the document.
#pragma once

#include <cstddef>
#include <string>

#include "view/scene.h"

enum class SvgForm { Standalone, Inline };  // Standalone adds the namespace for a file of its own

std::string render_svg(const Scene& scene, size_t step, SvgForm form);

// Pixels per cell: large maps get small cells, so that the drawing stays near 840 pixels.
int cell_pixels(const CellMap& map);

// A coordinate in hundredths of a cell written the shortest way: 350 -> "3.5".
std::string hundredths(long long value);
