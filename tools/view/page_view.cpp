#include "view/page.h"

// The view: the canvas fills the frame below the controls, and a map cell is
// `scale` CSS pixels wide with the map's corner at (left, top). Fitting shows
// the whole map; zooming keeps the point under the cursor in place and runs
// from half the fitted size to 120 pixels a cell (four times the fitted size
// on maps small enough to fit larger); panning never pushes the map wholly out
// of the frame. Every change is mirrored in the canvas's data-scale, data-left
// and data-top. Both pages draw in its units, cells or CSS pixels, and draw
// the map and the robots' numbers with it.
const char* const PAGE_SCRIPT_VIEW = R"JS(
const frame = document.getElementById("frame");
const board = document.getElementById("board");
const view = { width: 1, height: 1, ratio: 1, scale: 1, left: 0, top: 0, fitted: true, version: 0 };
const ZOOM_STEP = 1.25;
const LARGEST_CELL = 120;

function clamp(value, low, high) { return Math.min(high, Math.max(low, value)); }

function fitScale() { return Math.max(Math.min(view.width / MAP_WIDTH, view.height / MAP_HEIGHT) * 0.96, 1e-3); }

function viewChanged() {
  view.version++;
  board.dataset.scale = String(view.scale);
  board.dataset.left = String(view.left);
  board.dataset.top = String(view.top);
  requestDraw();
}

function keepMapInView() {
  const margin = Math.min(40, view.width / 4, view.height / 4);
  view.left = clamp(view.left, margin - MAP_WIDTH * view.scale, view.width - margin);
  view.top = clamp(view.top, margin - MAP_HEIGHT * view.scale, view.height - margin);
}

function fit() {
  view.scale = fitScale();
  view.left = (view.width - MAP_WIDTH * view.scale) / 2;
  view.top = (view.height - MAP_HEIGHT * view.scale) / 2;
  view.fitted = true;
  viewChanged();
}

// Zooms by `factor` about the point (x, y) of the canvas, in CSS pixels.
function zoomAt(factor, x, y) {
  const fitted = fitScale();
  const scale = clamp(view.scale * factor, fitted / 2, Math.max(fitted * 4, LARGEST_CELL));
  if (scale === view.scale) return;
  view.left = x - (x - view.left) * scale / view.scale;
  view.top = y - (y - view.top) * scale / view.scale;
  view.scale = scale;
  view.fitted = false;
  keepMapInView();
  viewChanged();
}

function zoomCentre(factor) { zoomAt(factor, view.width / 2, view.height / 2); }

function panBy(dx, dy) {
  view.left += dx;
  view.top += dy;
  view.fitted = false;
  keepMapInView();
  viewChanged();
}

// Brings the cells into view, centred, unless they are all in view already.
function reveal(cells) {
  const inView = cells.every(function (c) {
    const x = view.left + (c[1] + 0.5) * view.scale, y = view.top + (c[0] + 0.5) * view.scale;
    return x >= 0 && x <= view.width && y >= 0 && y <= view.height;
  });
  if (inView || cells.length === 0) return;
  const rows = cells.map(function (c) { return clamp(c[0], 0, MAP_HEIGHT - 1); });
  const cols = cells.map(function (c) { return clamp(c[1], 0, MAP_WIDTH - 1); });
  const row = (Math.min.apply(null, rows) + Math.max.apply(null, rows) + 1) / 2;
  const col = (Math.min.apply(null, cols) + Math.max.apply(null, cols) + 1) / 2;
  view.left = view.width / 2 - col * view.scale;
  view.top = view.height / 2 - row * view.scale;
  view.fitted = false;
  keepMapInView();
  viewChanged();
}

// The cell [row, column] under the point (x, y) of the canvas.
function cellUnder(x, y) {
  return [Math.floor((y - view.top) / view.scale), Math.floor((x - view.left) / view.scale)];
}

// The canvas takes the frame's size in device pixels; a fitted view stays fitted.
function resize() {
  view.width = Math.max(1, frame.clientWidth);
  view.height = Math.max(1, frame.clientHeight);
  view.ratio = window.devicePixelRatio || 1;
  board.width = Math.max(1, Math.round(view.width * view.ratio));
  board.height = Math.max(1, Math.round(view.height * view.ratio));
  board.style.width = view.width + "px";
  board.style.height = view.height + "px";
  if (view.fitted) {
    fit();
  } else {
    keepMapInView();
    viewChanged();
  }
}

// Drawing units: cells, or CSS pixels.
function inCells(g) {
  const k = view.ratio * view.scale;
  g.setTransform(k, 0, 0, k, view.ratio * view.left, view.ratio * view.top);
}
function inPixels(g) { g.setTransform(view.ratio, 0, 0, view.ratio, 0, 0); }
// A length of `n` CSS pixels in cells.
function px(n) { return n / view.scale; }
// A line `cells` wide, kept between `least` and `most` CSS pixels, so that it
// neither vanishes on a small cell nor swamps a large one.
function line(cells, least, most) { return clamp(cells, px(least), px(most)); }

// The cells in view, one more on each side for shapes that reach over.
function visibleCells() {
  return {
    top: Math.floor(-view.top / view.scale) - 1,
    bottom: Math.ceil((view.height - view.top) / view.scale) + 1,
    left: Math.floor(-view.left / view.scale) - 1,
    right: Math.ceil((view.width - view.left) / view.scale) + 1
  };
}
function shows(v, row, col) { return row >= v.top && row < v.bottom && col >= v.left && col < v.right; }

// A canvas of the board's size, drawn apart and copied into frames; its
// version is the view's it was drawn for, -1 when it must be drawn again.
function layer() {
  const canvas = document.createElement("canvas");
  return { canvas: canvas, context: canvas.getContext("2d"), version: -1 };
}

// A layer takes the board's size, and is drawn again if that changes it.
function sizeLayer(l) {
  if (l.canvas.width !== board.width || l.canvas.height !== board.height) {
    l.canvas.width = board.width;
    l.canvas.height = board.height;
    l.version = -1;
  }
}

// The floor round the map, the map's images of a pixel a cell, in order, the
// grid lines once cells are 8 pixels wide, and the map's outline.
function drawMap(g, images) {
  inPixels(g);
  g.fillStyle = "#e6e6e0";
  g.fillRect(0, 0, view.width, view.height);
  inCells(g);
  g.imageSmoothingEnabled = false;
  for (const image of images) g.drawImage(image, 0, 0, MAP_WIDTH, MAP_HEIGHT);
  if (view.scale >= 8) {
    const v = visibleCells();
    g.beginPath();
    const left = Math.max(0, v.left), right = Math.min(MAP_WIDTH, v.right);
    const top = Math.max(0, v.top), bottom = Math.min(MAP_HEIGHT, v.bottom);
    for (let row = Math.max(1, top); row < bottom; row++) {
      g.moveTo(left, row);
      g.lineTo(right, row);
    }
    for (let col = Math.max(1, left); col < right; col++) {
      g.moveTo(col, top);
      g.lineTo(col, bottom);
    }
    g.strokeStyle = "#d6d6cf";
    g.lineWidth = px(1);
    g.stroke();
  }
  g.strokeStyle = "#555";
  g.lineWidth = px(1.5);
  g.strokeRect(0, 0, MAP_WIDTH, MAP_HEIGHT);
}

// The numbers of robots 0 to count - 1, robot r at place(r) = [row, column],
// drawn in pixels, sized to fit in the robot's disc, and only once they are
// large enough to read: from 7 pixels, which a cell under 16 pixels never
// gives them. They are bold and start on a whole device pixel: a thin stroke
// placed between pixels, such as the stem of a 1, is smeared into two grey
// columns and can hardly be read on the disc.
function drawNumbers(g, v, count, place) {
  if (view.scale < 16) return;
  inPixels(g);
  g.textAlign = "left";
  g.textBaseline = "middle";
  g.fillStyle = "#fff";
  const snap = function (x) { return Math.round(x * view.ratio) / view.ratio; };
  let font = "";
  for (let r = 0; r < count; r++) {
    const at = place(r);
    if (!shows(v, at[0], at[1])) continue;
    const label = String(r);
    const size = Math.min(view.scale * 0.42, view.scale * 1.15 / Math.max(label.length, 2));
    if (size < 7) continue;
    const wanted = "bold " + Math.round(size) + "px sans-serif";
    if (wanted !== font) g.font = font = wanted;
    const x = view.left + (at[1] + 0.5) * view.scale - g.measureText(label).width / 2;
    g.fillText(label, snap(x), snap(view.top + (at[0] + 0.5) * view.scale));
  }
  inCells(g);
}
)JS";
