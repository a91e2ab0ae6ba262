#include "view/page.h"

// The plan the page plays, and what every part of the script asks of it:
// where a robot and its package stand at a step, the robots' colours and how
// many packages are delivered at a step.
const char* const PAGE_SCRIPT_SCENE = R"JS(
const robots = scene.robots;

// The index in a robot's path of its row at step t; a robot stands on its
// last step once its plan has ended.
function at(r, t) { return Math.min(t, r.steps - 1) * 4; }

function cellText(row, col) { return "(" + row + ", " + col + ")"; }

robots.forEach(function (r, i) {
  const p = r.path;
  r.steps = p.length / 4;
  r.colour = robotColour(i);
  r.packageColour = packageColour(i);
  r.moves = 0;
  let top = p[0], bottom = p[0], left = p[1], right = p[1];
  for (let t = 1; t < r.steps; t++) {
    if (p[t * 4] !== p[t * 4 - 4] || p[t * 4 + 1] !== p[t * 4 - 3]) r.moves++;
    for (const k of [t * 4, t * 4 + 2]) {
      top = Math.min(top, p[k]); bottom = Math.max(bottom, p[k]);
      left = Math.min(left, p[k + 1]); right = Math.max(right, p[k + 1]);
    }
  }
  // The cells the robot and its package ever cover, to skip what is out of view.
  r.box = { top: top, bottom: bottom, left: left, right: right };
  r.deliveredFrom = "delivered" in r ? r.delivered : Infinity;
});
const packageCount = robots.filter(function (r) { return r.package; }).length;

function deliveredAt(step) {
  let count = 0;
  for (const r of robots) if (r.deliveredFrom <= step) count++;
  return count;
}

// The map's rows hold '#' for a blocked cell.
function blockedInRows(cell) {
  const row = Math.floor(cell / MAP_WIDTH), col = cell % MAP_WIDTH;
  return row < scene.height && col < scene.width ? scene.map[row].charCodeAt(col) === 35 : null;
}
)JS";
