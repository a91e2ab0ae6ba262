#include "view/lifelong_page.h"

// Drawing one frame of the run. The map, its grid lines when cells are large
// and the heat map when it is on are a background layer, redrawn only when
// the view or the heat map changes; a frame copies it and draws on top the last cells of the
// packages on the map (dashed, in their robot's colour), the selected robot's
// errands, the packages and the robots, robots' numbers once cells are large
// enough to read them, and a ring round the selected robot. Robots and their
// pushed packages are drawn part of the way between two steps, so playback
// moves smoothly; only what is in view is drawn, so large fleets stay fast.
// The chart below the controls shows the tasks finished in each window of
// steps, those up to the step shown darker, and a line at the step shown.
const char* const LIFELONG_SCRIPT_DRAW = R"JS(
const context = board.getContext("2d");
const plainMap = mapImage(function (cell) { return !free[cell]; });
let heatShown = false;
const background = layer();

function showHeat(on) {
  heatShown = on;
  board.dataset.heat = on ? "on" : "off";
  background.version = -1;
  requestDraw();
}

function drawBackground() {
  drawMap(background.context, heatShown ? [plainMap, heatImage] : [plainMap]);
  background.version = view.version;
}

// Where robot r (offset 0) or its package (offset 1) stands at step + f, as [row, column].
function placeOf(cells, r, step, f, offset) {
  const cell = cells[2 * r + offset];
  let row = rowOf(cell), col = colOf(cell);
  if (f > 0 && step < LAST) {
    const code = codes[step * ROBOTS + r];
    if (code !== JUMPED && (offset === 0 || (code >= MOVES && code < PLACED_ANEW))) {
      row += ROW_STEP[code % MOVES] * f;
      col += COL_STEP[code % MOVES] * f;
    }
  }
  return [row, col];
}

function taskCells(r, step) {
  const held = taskAt(r, step);
  return held && !held.finished ? scene.tasks[held.task] || null : null;
}

function drawDestinations(g, cells, step, v) {
  g.lineWidth = line(0.1, 1, 4);
  g.setLineDash(view.scale >= 8 ? [0.19, 0.1] : []);
  for (let r = 0; r < ROBOTS; r++) {
    if (cells[2 * r + 1] < 0) continue;
    const errands = taskCells(r, step);
    if (!errands) continue;
    const goal = errands[errands.length - 1], row = rowOf(goal), col = colOf(goal);
    if (!shows(v, row, col)) continue;
    g.strokeStyle = robotColours[r];
    g.strokeRect(col + 0.12, row + 0.12, 0.76, 0.76);
  }
  g.setLineDash([]);
}

// The selected robot's errands, outlined and numbered in the order they are done.
function drawErrands(g, r, step) {
  const errands = taskCells(r, step);
  if (!errands) return;
  g.lineWidth = line(0.14, 2, 6);
  g.strokeStyle = robotColours[r];
  errands.forEach(function (cell) { g.strokeRect(colOf(cell) + 0.06, rowOf(cell) + 0.06, 0.88, 0.88); });
  if (view.scale < 14) return;
  inPixels(g);
  g.fillStyle = robotColours[r];
  g.font = "bold " + Math.round(view.scale * 0.35) + "px sans-serif";
  g.textAlign = "left";
  g.textBaseline = "top";
  errands.forEach(function (cell, i) {
    g.fillText(String(i + 1), view.left + (colOf(cell) + 0.1) * view.scale, view.top + (rowOf(cell) + 0.08) * view.scale);
  });
  inCells(g);
}

function drawPackages(g, cells, step, f, v) {
  const small = view.scale < 8;
  g.lineWidth = line(0.08, 1, 3);
  for (let r = 0; r < ROBOTS; r++) {
    if (cells[2 * r + 1] < 0) continue;
    const at = placeOf(cells, r, step, f, 1);
    if (!shows(v, at[0], at[1])) continue;
    g.fillStyle = packageColours[r];
    if (small) {
      const size = Math.max(0.7, px(2));
      g.fillRect(at[1] + 0.5 - size / 2, at[0] + 0.5 - size / 2, size, size);
      continue;
    }
    g.beginPath();
    g.roundRect(at[1] + 0.2, at[0] + 0.2, 0.6, 0.6, 0.08);
    g.fill();
    g.strokeStyle = robotColours[r];
    g.stroke();
  }
}

// Small cells get squares of at least two pixels, which draw far faster than discs.
function drawRobots(g, cells, step, f, v) {
  const discs = view.scale >= 6;
  const radius = Math.max(0.34, px(1.6)), size = Math.max(0.8, px(2));
  g.lineWidth = line(0.04, 0.5, 2);
  g.strokeStyle = "#fff";
  for (let r = 0; r < ROBOTS; r++) {
    const at = placeOf(cells, r, step, f, 0);
    if (!shows(v, at[0], at[1])) continue;
    g.fillStyle = robotColours[r];
    if (!discs) {
      g.fillRect(at[1] + 0.5 - size / 2, at[0] + 0.5 - size / 2, size, size);
      continue;
    }
    g.beginPath();
    g.arc(at[1] + 0.5, at[0] + 0.5, radius, 0, 2 * Math.PI);
    g.fill();
    if (view.scale >= 10) g.stroke();
  }
}

function drawFrame(position, selected) {
  const step = Math.floor(position), f = position - step;
  const cells = cellsAt(step);
  sizeLayer(background);
  if (heatShown && heatAt(step)) background.version = -1;
  if (background.version !== view.version) drawBackground();
  const g = context;
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.drawImage(background.canvas, 0, 0);
  inCells(g);
  const v = visibleCells();
  drawDestinations(g, cells, step, v);
  if (selected !== null) drawErrands(g, selected, step);
  drawPackages(g, cells, step, f, v);
  drawRobots(g, cells, step, f, v);
  drawNumbers(g, v, ROBOTS, function (r) { return placeOf(cells, r, step, f, 0); });
  if (selected !== null) {
    const at = placeOf(cells, selected, step, f, 0);
    g.beginPath();
    g.arc(at[1] + 0.5, at[0] + 0.5, Math.max(0.44, px(7)), 0, 2 * Math.PI);
    g.lineWidth = px(3);
    g.strokeStyle = "#111";
    g.stroke();
  }
}

// The chart: one bar per window of steps, the window chosen so that the run
// has at most 100 bars, and never under 10 steps.
const chart = document.getElementById("chart");
const chartBox = document.getElementById("chart-box");
const WINDOW = Math.max(10, Math.ceil(LAST / 100 / 10) * 10);
const BARS = Math.max(1, Math.ceil(LAST / WINDOW));
const perWindow = new Array(BARS).fill(0);
for (let e = 0; e < events.length; e += 4) {
  if (events[e + 1] === DELIVERED || events[e + 1] === VISITED)
    perWindow[Math.min(BARS - 1, Math.floor(events[e] / WINDOW))]++;
}
const mostPerWindow = Math.max.apply(null, perWindow);
chart.dataset.window = String(WINDOW);
chart.dataset.counts = perWindow.join(" ");
const CHART_MARGIN = 16, CHART_LABEL = 170;
const CHART_STEPS = BARS * WINDOW;

// The step at x pixels from the chart's left edge.
function chartStep(x) {
  const width = Math.max(1, chart.clientWidth - CHART_LABEL - CHART_MARGIN);
  return clamp(Math.round((x - CHART_LABEL) / width * CHART_STEPS), 0, LAST);
}

function drawChart(step) {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.max(1, chartBox.clientWidth), height = Math.max(1, chartBox.clientHeight);
  if (chart.width !== Math.round(width * ratio) || chart.height !== Math.round(height * ratio)) {
    chart.width = Math.round(width * ratio);
    chart.height = Math.round(height * ratio);
    chart.style.width = width + "px";
    chart.style.height = height + "px";
  }
  const g = chart.getContext("2d");
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  g.clearRect(0, 0, width, height);
  g.fillStyle = "#555";
  g.font = "12px sans-serif";
  g.textBaseline = "top";
  g.fillText("tasks finished per " + WINDOW + " steps", CHART_MARGIN, 2);
  g.fillText("most: " + mostPerWindow, CHART_MARGIN, 18);
  const left = CHART_LABEL, span = Math.max(1, width - CHART_LABEL - CHART_MARGIN), top = 4, tall = height - 8;
  const bar = span / BARS;
  for (let b = 0; b < BARS; b++) {
    const h = perWindow[b] / Math.max(mostPerWindow, 1) * tall;
    g.fillStyle = b * WINDOW <= step ? "#3d6fb6" : "#b9cbe6";
    g.fillRect(left + b * bar + 0.5, top + tall - h, Math.max(1, bar - 1), h);
  }
  g.fillStyle = "#111";
  g.fillRect(left + step / CHART_STEPS * span - 1, 0, 2, height);
  g.strokeStyle = "#ccc";
  g.beginPath();
  g.moveTo(left, top + tall + 0.5);
  g.lineTo(left + span, top + tall + 0.5);
  g.stroke();
}
)JS";
