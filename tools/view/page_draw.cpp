#include "view/page.h"

// Drawing one frame on the canvas. What changes only with the view (the map,
// its grid lines and the goals) is drawn into a background layer when the view
// changes; the trails are drawn into a second layer that grows as playback
// moves on and is redrawn when the view changes or the step goes back. A frame
// copies both layers and draws on top the packages, the robots, their numbers
// when a cell is large enough for them, the selected robot's whole path and
// the violation's cells. Between two steps robots and packages are drawn part
// of the way, so that playback moves smoothly.
const char* const PAGE_SCRIPT_DRAW = R"JS(
const context = board.getContext("2d");
const plainMap = mapImage(blockedInRows);
const VIOLATION = "#e0001b";

const background = layer();
// The trails are drawn up to trails.step.
const trails = Object.assign(layer(), { step: 0 });

function overlaps(v, box) {
  return box.bottom >= v.top && box.top < v.bottom && box.right >= v.left && box.left < v.right;
}

function drawBackground() {
  const g = background.context;
  drawMap(g, [plainMap]);
  const v = visibleCells();
  // Dashes shorter than a few pixels only blur, so small cells get a plain outline.
  g.lineWidth = line(0.1, 1, 4);
  g.setLineDash(view.scale >= 8 ? [0.19, 0.1] : []);
  robots.forEach(function (r) {
    if (!r.package || !shows(v, r.goal[0], r.goal[1])) return;
    g.strokeStyle = r.colour;
    g.strokeRect(r.goal[1] + 0.12, r.goal[0] + 0.12, 0.76, 0.76);
  });
  g.setLineDash([]);
}

// One polyline per robot through the cells it (offset 0) or its package
// (offset 2) passes from step `from` to step `to`.
function strokeRuns(g, from, to, offset, v) {
  robots.forEach(function (r) {
    const end = Math.min(to, r.steps - 1);
    if (end <= from || (offset === 2 && !r.package) || !overlaps(v, r.box)) return;
    const p = r.path;
    let row = p[from * 4 + offset], col = p[from * 4 + offset + 1], moved = false;
    g.beginPath();
    g.moveTo(col + 0.5, row + 0.5);
    for (let t = from + 1; t <= end; t++) {
      const k = t * 4 + offset;
      if (p[k] === row && p[k + 1] === col) continue;
      row = p[k];
      col = p[k + 1];
      g.lineTo(col + 0.5, row + 0.5);
      moved = true;
    }
    if (!moved) return;
    g.strokeStyle = offset === 2 ? r.packageColour : r.colour;
    g.stroke();
  });
}

function drawTrails(step) {
  const g = trails.context;
  if (trails.version !== view.version || step < trails.step) {
    inPixels(g);
    g.clearRect(0, 0, view.width, view.height);
    trails.version = view.version;
    trails.step = 0;
  }
  if (step <= trails.step) return;
  inCells(g);
  g.lineCap = "round";
  g.lineJoin = "round";
  const v = visibleCells();
  // Package trails first, so that the robots' trails are drawn over them.
  g.lineWidth = line(0.08, 1, 4);
  g.setLineDash(view.scale >= 8 ? [0.15, 0.12] : []);
  strokeRuns(g, trails.step, step, 2, v);
  g.setLineDash([]);
  g.lineWidth = line(0.12, 1, 6);
  strokeRuns(g, trails.step, step, 0, v);
  trails.step = step;
}

// Where a robot (offset 0) or its package (offset 2) stands at step + f, 0 <= f < 1.
function placeAt(r, step, f, offset) {
  const a = at(r, step) + offset, b = at(r, step + 1) + offset, p = r.path;
  return [p[a] + (p[b] - p[a]) * f, p[a + 1] + (p[b + 1] - p[a + 1]) * f];
}

// The last bit of each trail, from the cell left at `step` to where the robot is now.
function drawTrailTips(g, step, f, v) {
  if (f === 0) return;
  g.globalAlpha = 0.6;
  g.lineCap = "round";
  g.lineWidth = line(0.12, 1, 6);
  robots.forEach(function (r) {
    const k = at(r, step), p = r.path;
    if (k === at(r, step + 1) || !shows(v, p[k], p[k + 1])) return;
    const now = placeAt(r, step, f, 0);
    g.beginPath();
    g.moveTo(p[k + 1] + 0.5, p[k] + 0.5);
    g.lineTo(now[1] + 0.5, now[0] + 0.5);
    g.strokeStyle = r.colour;
    g.stroke();
  });
  g.globalAlpha = 1;
}

function drawPath(g, r) {
  g.lineCap = "round";
  g.lineJoin = "round";
  for (const offset of r.package ? [2, 0] : [0]) {
    g.beginPath();
    for (let t = 0; t < r.steps; t++) {
      const k = t * 4 + offset;
      if (t === 0) g.moveTo(r.path[k + 1] + 0.5, r.path[k] + 0.5);
      else g.lineTo(r.path[k + 1] + 0.5, r.path[k] + 0.5);
    }
    g.setLineDash(offset === 2 ? [0.2, 0.12] : []);
    g.lineWidth = offset === 2 ? line(0.1, 1.5, 5) : line(0.2, 3, 10);
    g.strokeStyle = offset === 2 ? r.packageColour : r.colour;
    g.globalAlpha = 0.85;
    g.stroke();
  }
  g.setLineDash([]);
  g.globalAlpha = 1;
  if (r.package) {
    g.lineWidth = line(0.14, 2, 6);
    g.strokeStyle = r.colour;
    g.strokeRect(r.goal[1] + 0.06, r.goal[0] + 0.06, 0.88, 0.88);
  }
}

function drawPackages(g, step, f, v) {
  const small = view.scale < 8;
  const outline = line(0.08, 1, 3);
  g.lineWidth = outline;
  robots.forEach(function (r) {
    if (!r.package) return;
    const cell = placeAt(r, step, f, 2);
    if (!shows(v, cell[0], cell[1])) return;
    const delivered = r.deliveredFrom <= step;
    g.fillStyle = delivered ? r.colour : r.packageColour;
    if (small) {
      g.fillRect(cell[1] + 0.15, cell[0] + 0.15, 0.7, 0.7);
      return;
    }
    g.beginPath();
    g.roundRect(cell[1] + 0.2, cell[0] + 0.2, 0.6, 0.6, 0.08);
    g.fill();
    g.strokeStyle = r.colour;
    g.stroke();
    if (delivered) {
      // A tick on a delivered package.
      g.beginPath();
      g.moveTo(cell[1] + 0.33, cell[0] + 0.52);
      g.lineTo(cell[1] + 0.45, cell[0] + 0.64);
      g.lineTo(cell[1] + 0.68, cell[0] + 0.37);
      g.strokeStyle = "#fff";
      g.lineWidth = line(0.09, 1.5, 5);
      g.stroke();
      g.lineWidth = outline;
    }
  });
}

function drawRobots(g, step, f, v) {
  const radius = Math.max(0.34, px(1.6));
  const outline = view.scale >= 10;
  g.lineWidth = line(0.04, 0.5, 2);
  g.strokeStyle = "#fff";
  robots.forEach(function (r) {
    const cell = placeAt(r, step, f, 0);
    if (!shows(v, cell[0], cell[1])) return;
    g.beginPath();
    g.arc(cell[1] + 0.5, cell[0] + 0.5, radius, 0, 2 * Math.PI);
    g.fillStyle = r.colour;
    g.fill();
    if (outline) g.stroke();
  });
}

// The violation's cells: filled at the step it happens, outlined at every
// step, and ringed while cells are small, so that they can be found on a large map.
function drawViolation(g, step, filled) {
  const violation = scene.violation;
  if (!violation) return;
  for (const cell of violation.cells) {
    if (filled) {
      if (step === violation.step) {
        g.fillStyle = "rgba(224,0,27,0.3)";
        g.fillRect(cell[1], cell[0], 1, 1);
      }
      continue;
    }
    g.strokeStyle = VIOLATION;
    g.lineWidth = line(0.1, 2, 6);
    g.strokeRect(cell[1] + 0.05, cell[0] + 0.05, 0.9, 0.9);
    if (view.scale < 12) {
      g.beginPath();
      g.arc(cell[1] + 0.5, cell[0] + 0.5, px(12), 0, 2 * Math.PI);
      g.stroke();
    }
  }
}

function drawFrame(position, selected) {
  const step = Math.floor(position), f = position - step;
  sizeLayer(background);
  sizeLayer(trails);
  if (background.version !== view.version) {
    drawBackground();
    background.version = view.version;
  }
  drawTrails(step);
  const g = context;
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.drawImage(background.canvas, 0, 0);
  g.globalAlpha = 0.6;
  g.drawImage(trails.canvas, 0, 0);
  g.globalAlpha = 1;
  inCells(g);
  const v = visibleCells();
  drawViolation(g, step, true);
  drawTrailTips(g, step, f, v);
  if (selected !== null) drawPath(g, robots[selected]);
  drawPackages(g, step, f, v);
  drawRobots(g, step, f, v);
  drawNumbers(g, v, robots.length, function (r) { return placeAt(robots[r], step, f, 0); });
  if (selected !== null) {
    const cell = placeAt(robots[selected], step, f, 0);
    g.beginPath();
    g.arc(cell[1] + 0.5, cell[0] + 0.5, Math.max(0.44, px(5)), 0, 2 * Math.PI);
    g.lineWidth = px(3);
    g.strokeStyle = "#111";
    g.stroke();
  }
  drawViolation(g, step, false);
}
)JS";
