/*
 * Builds the SVG text for one step of a scene by appending to a single string, with no document
 * tree in between. render_svg walks the scene once per layer, and since SVG paints in document
 * order, the order of those loops decides what covers what. Geometry is computed in whole
 * hundredths of a cell and turned into text by hundredths, so no floating-point rounding reaches
 * the output. The file-local helpers build path data, trail points and attributes, and hold no
 * state between calls.
 */
#include "view/svg.h"

#include <algorithm>

#include "model/text.h"

namespace {

// The value is copied in unescaped, so it must not contain quotes, ampersands or angle brackets.
void attribute(std::string& out, const char* name, const std::string& value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}

std::string number(long long value) { return std::to_string(value); }

// Centre of a cell, in hundredths of a cell.
long long centre(int32_t coordinate) { return static_cast<long long>(coordinate) * 100 + 50; }

// One horizontal run per stretch of blocked cells in a row keeps the path short on large maps.
std::string blocked_path(const CellMap& map) {
  // Each run becomes a closed rectangle one cell high: blocked columns 2 to 4 in row 1 give "M2
  // 1h3v1h-3z". A map with no blocked cells gives an empty string.
  std::string d;
  for (int32_t row = 0; row < map.height; ++row) {
    int32_t column = 0;
    while (column < map.width) {
      if (is_free(map, {row, column})) {
        ++column;
        continue;
      }
      const int32_t run_start = column;
      while (column < map.width && !is_free(map, {row, column})) ++column;
      const int32_t run = column - run_start;
      d += cat("M", number(run_start), " ", number(row), "h", number(run), "v1h-", number(run), "z");
    }
  }
  return d;
}

// Only the borders between cells are drawn, which is why both loops start at 1; the outer edge
// comes from the stroke of the floor rectangle. A map 2 high and 3 wide gives "M0 1H3M1 0V2M2
// 0V2".
std::string grid_lines(const CellMap& map) {
  std::string d;
  for (int32_t row = 1; row < map.height; ++row) d += cat("M0 ", number(row), "H", number(map.width));
  for (int32_t column = 1; column < map.width; ++column) d += cat("M", number(column), " 0V", number(map.height));
  return d;
}

// The cells a robot (or its package) passed through up to `step`, each
// repeated stay written once.
std::string trail_points(const SceneRobot& robot, size_t step, bool of_package, size_t& moves) {
  std::string points;
  moves = 0;
  Cell last{};
  // A step past the end of the plan stops at its last entry. The plan must have at least one
  // entry, because size() - 1 is unsigned and would wrap.
  const size_t end = std::min(step, robot.plan.size() - 1);
  for (size_t t = 0; t <= end; ++t) {
    const Cell cell = of_package ? robot.plan[t].package : robot.plan[t].robot;
    // Only consecutive repeats are dropped, so a cell that is left and entered again is written
    // again. The positions A, B, B, A give three points and moves = 2. The t > 0 test keeps the
    // first cell from being compared with the default value of last.
    if (t > 0 && cell == last) continue;
    if (t > 0) ++moves;
    if (!points.empty()) points += ' ';
    points += cat(hundredths(centre(cell.column)), ",", hundredths(centre(cell.row)));
    last = cell;
  }
  return points;
}

void cell_data(std::string& out, size_t robot, Cell cell) {
  attribute(out, "data-robot", number(static_cast<long long>(robot)));
  attribute(out, "data-row", number(cell.row));
  attribute(out, "data-col", number(cell.column));
}

// The cells of the plan's first violation, outlined in red at every step and
// filled at the step it happens.
void violation_marks(std::string& out, const Violation& violation, size_t step) {
  out += "<g id=\"violation\"";
  attribute(out, "data-step", number(static_cast<long long>(violation.step)));
  out += ">\n";
  for (const Cell cell : violation.cells) {
    out += "<rect class=\"violation\"";
    attribute(out, "data-row", number(cell.row));
    attribute(out, "data-col", number(cell.column));
    // The inset of 0.05 and the size of 0.9 put the outer edge of the 0.1 wide stroke exactly on
    // the cell border.
    attribute(out, "x", hundredths(cell.column * 100LL + 5));
    attribute(out, "y", hundredths(cell.row * 100LL + 5));
    out += " width=\"0.9\" height=\"0.9\"";
    out += step == violation.step ? " fill=\"#e0001b\" fill-opacity=\"0.3\"" : " fill=\"none\"";
    out += " stroke=\"#e0001b\" stroke-width=\"0.1\"/>\n";
  }
  out += "</g>\n";
}

}  // namespace

std::string hundredths(long long value) {
  const bool negative = value < 0;
  // Negating in unsigned arithmetic keeps the smallest long long well defined, where -value would
  // overflow.
  const unsigned long long magnitude =
      negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / 100);
  const unsigned long long fraction = magnitude % 100;
  // The tens digit is written even when it is zero, while a trailing zero is left out: 305 gives
  // "3.05", -10 gives "-0.1" and 200 gives "2".
  if (fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return text;
}

int cell_pixels(const CellMap& map) {
  // The 1 in the list prevents a division by zero on an empty map.
  const int32_t longest = std::max<int32_t>({map.height, map.width, 1});
  // A longest side of 21 cells or fewer gets 40 pixels per cell, and one of 100 gets 8. Above 420
  // cells the lower limit of 2 holds, so the drawing then grows past 840 pixels.
  return std::clamp<int>(840 / longest, 2, 40);
}

std::string render_svg(const Scene& scene, size_t step, SvgForm form) {
  const CellMap& map = scene.map;
  const int pixels = cell_pixels(map);
  // An empty map still gets a view box of one cell, so the image never has zero size.
  const int32_t width = std::max<int32_t>(map.width, 1);
  const int32_t height = std::max<int32_t>(map.height, 1);
  std::string out = "<svg";
  if (form == SvgForm::Standalone) attribute(out, "xmlns", "http://www.w3.org/2000/svg");
  attribute(out, "id", "board");
  // Leaves a margin of 0.1 on every side, so strokes on the outer edge are not cut off: a width of
  // 5 gives a view box from -0.1 that is 5.2 wide.
  attribute(out, "viewBox", cat("-0.1 -0.1 ", hundredths(width * 100 + 20), " ", hundredths(height * 100 + 20)));
  attribute(out, "width", number(static_cast<long long>(width) * pixels));
  attribute(out, "height", number(static_cast<long long>(height) * pixels));
  attribute(out, "data-step", number(static_cast<long long>(step)));
  attribute(out, "data-last-step", number(static_cast<long long>(scene.last_step)));
  out += ">\n";

  out += "<rect class=\"floor\" x=\"0\" y=\"0\"";
  attribute(out, "width", number(map.width));
  attribute(out, "height", number(map.height));
  out += " fill=\"#f7f7f2\" stroke=\"#555\" stroke-width=\"0.06\"/>\n";
  out += "<path id=\"blocked\"";
  attribute(out, "d", blocked_path(map));
  out += " fill=\"#34363b\"/>\n";
  // Grid lines are left out once the longest side exceeds 105 cells, since 840 / 106 rounds down
  // to 7.
  if (pixels >= 8) {
    out += "<path id=\"grid-lines\"";
    attribute(out, "d", grid_lines(map));
    out += " stroke=\"#d6d6cf\" stroke-width=\"0.03\" fill=\"none\"/>\n";
  }

  out += "<g id=\"goals\">\n";
  for (size_t robot = 0; robot < scene.robots.size(); ++robot) {
    const SceneRobot& r = scene.robots[robot];
    // Robots without a package are skipped but keep their index, so data-robot and the colours
    // match across all layers.
    if (!r.has_package) continue;
    out += "<rect class=\"goal\"";
    cell_data(out, robot, r.goal);
    attribute(out, "x", hundredths(static_cast<long long>(r.goal.column) * 100 + 12));
    attribute(out, "y", hundredths(static_cast<long long>(r.goal.row) * 100 + 12));
    out += " width=\"0.76\" height=\"0.76\" fill=\"none\"";
    attribute(out, "stroke", robot_colour(robot));
    out += " stroke-width=\"0.1\" stroke-dasharray=\"0.19 0.1\"/>\n";
  }
  out += "</g>\n<g id=\"trails\" fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
  for (size_t robot = 0; robot < scene.robots.size(); ++robot) {
    const SceneRobot& r = scene.robots[robot];
    // The package's trail goes first, so that the robot's is drawn over it.
    for (const bool of_package : {true, false}) {
      if (of_package && !r.has_package) continue;
      size_t moves = 0;
      // Also sets moves, which is written below as data-length; waiting in place does not add to
      // it.
      const std::string points = trail_points(r, step, of_package, moves);
      out += of_package ? "<polyline class=\"package-trail\"" : "<polyline class=\"trail\"";
      attribute(out, "data-robot", number(static_cast<long long>(robot)));
      attribute(out, "data-length", number(static_cast<long long>(moves)));
      attribute(out, "points", points);
      attribute(out, "stroke", of_package ? package_colour(robot) : robot_colour(robot));
      out += of_package ? " stroke-width=\"0.08\" stroke-dasharray=\"0.15 0.12\"/>\n"
                        : " stroke-width=\"0.12\" stroke-opacity=\"0.6\"/>\n";
    }
  }
  out += "</g>\n<g id=\"packages\">\n";
  for (size_t robot = 0; robot < scene.robots.size(); ++robot) {
    const SceneRobot& r = scene.robots[robot];
    if (!r.has_package) continue;
    const Cell cell = step_of(r, step).package;
    out += "<rect class=\"package\"";
    cell_data(out, robot, cell);
    attribute(out, "x", hundredths(static_cast<long long>(cell.column) * 100 + 20));
    attribute(out, "y", hundredths(static_cast<long long>(cell.row) * 100 + 20));
    out += " width=\"0.6\" height=\"0.6\" rx=\"0.08\"";
    // Decided once, so that the fill colour and the tick cannot disagree.
    const bool delivered = is_delivered(r, step);
    if (delivered) out += " data-delivered=\"true\"";
    attribute(out, "fill", delivered ? robot_colour(robot) : package_colour(robot));
    attribute(out, "stroke", robot_colour(robot));
    out += " stroke-width=\"0.08\"/>\n";
    if (delivered) {
      out += "<path class=\"tick\"";
      // Inside the cell the tick runs from (0.33, 0.52) down to (0.45, 0.64) and up to (0.68,
      // 0.37), which keeps it within the package square from 0.2 to 0.8.
      attribute(out, "d",
                cat("M", hundredths(cell.column * 100LL + 33), " ", hundredths(cell.row * 100LL + 52),
                    "l0.12 0.12l0.23 -0.27"));
      out += " fill=\"none\" stroke=\"#fff\" stroke-width=\"0.09\"/>\n";
    }
  }
  out += "</g>\n<g id=\"robots\">\n";
  // Robots come after packages, so a robot on the same cell as a package covers all but the
  // corners of the square.
  for (size_t robot = 0; robot < scene.robots.size(); ++robot) {
    const Cell cell = step_of(scene.robots[robot], step).robot;
    out += "<circle class=\"robot\"";
    cell_data(out, robot, cell);
    attribute(out, "cx", hundredths(centre(cell.column)));
    attribute(out, "cy", hundredths(centre(cell.row)));
    out += " r=\"0.34\"";
    attribute(out, "fill", robot_colour(robot));
    out += " stroke=\"#fff\" stroke-width=\"0.04\"/>\n";
    out += "<text class=\"label\"";
    attribute(out, "data-robot", number(static_cast<long long>(robot)));
    attribute(out, "x", hundredths(centre(cell.column)));
    attribute(out, "y", hundredths(centre(cell.row)));
    out +=
        " font-size=\"0.4\" font-family=\"sans-serif\" text-anchor=\"middle\" dominant-baseline=\"middle\""
        " fill=\"#fff\">";
    out += number(static_cast<long long>(robot));
    out += "</text>\n";
  }
  out += "</g>\n";
  // Written last so that the red outlines lie over everything else; a scene without a violation
  // gets no such group.
  if (scene.violation) violation_marks(out, *scene.violation, step);
  out += "</svg>\n";
  return out;
}
