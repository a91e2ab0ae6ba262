#include "view/lifelong_page.h"

// The lifelong page's own controls, beside the shared ones: speeds up to 64x,
// the count of tasks finished and the chart, a click on a robot or its number
// in the find box selects it; finding also zooms in to at least FOUND_CELL
// pixels a cell and centres the robot. While "follow" is on, every frame
// centres the selected robot; a drag or a fit turns it off. A click on the
// chart goes to that step. The canvas mirrors the state in data-step,
// data-selected, data-follow ("on"/"off") and data-heat ("on"/"off"), and
// data-ready once the page is drawn.
const char* const LIFELONG_SCRIPT_CONTROLS = R"JS(
const finishedText = document.getElementById("finished");
const findBox = document.getElementById("find");
const followBox = document.getElementById("follow");
const heatBox = document.getElementById("heat");
const FOUND_CELL = 16;
const HINT = "Click a robot or find it by number. Keys: \u2190 \u2192 step, space plays, + and \u2212 zoom, " +
    "0 fits, [ and ] change the speed, f follows, h the heat map; drag to pan, the wheel zooms.";

let following = false;
let message = null;

// Puts the selected robot's place at the middle of the view; the view's
// version moves on so that the background is drawn again.
function centreSelected() {
  const step = Math.floor(position);
  const at = placeOf(cellsAt(step), selected, step, position - step, 0);
  const left = view.width / 2 - (at[1] + 0.5) * view.scale, top = view.height / 2 - (at[0] + 0.5) * view.scale;
  if (left === view.left && top === view.top) return;
  view.left = left;
  view.top = top;
  view.fitted = false;
  view.version++;
  board.dataset.left = String(view.left);
  board.dataset.top = String(view.top);
}

function describe() {
  if (message !== null) return message;
  if (selected === null) return HINT;
  const step = Math.floor(position), cells = cellsAt(step);
  let text = "robot " + selected + " at step " + step + ": on " + cellText(cells[2 * selected]);
  const held = taskAt(selected, step);
  if (held === null || held.finished) {
    text += ", no task";
  } else {
    const errands = scene.tasks[held.task] || [];
    text += ", task " + held.task + " since step " + held.since;
    if (cells[2 * selected + 1] >= 0) text += ", its package on " + cellText(cells[2 * selected + 1]);
    else if (errands.length === 1) text += ", a visit";
    else text += ", its package not yet on the map";
    if (errands.length > 0) text += ", to " + cellText(errands[errands.length - 1]);
  }
  if (following) text += "; followed";
  return text;
}

// Small cells are zoomed in to FOUND_CELL pixels, keeping the map's place
// under the middle of the view, so that a robot found or followed can be seen.
function zoomForRobot() {
  if (view.scale < FOUND_CELL) zoomCentre(FOUND_CELL / view.scale);
}

function setFollow(on) {
  following = on && selected !== null;
  followBox.checked = following;
  board.dataset.follow = following ? "on" : "off";
  if (following) zoomForRobot();
  if (on && selected === null) message = "Select a robot to follow: click it, or find it by its number.";
  showInfo();
  requestDraw();
}

function find() {
  const text = findBox.value.trim();
  const robot = Number(text);
  if (text === "" || !Number.isInteger(robot) || robot < 0 || robot >= ROBOTS) {
    select(null);
    message = "no robot " + (text === "" ? "given" : text) + ": the robots are numbered 0 to " + (ROBOTS - 1);
    showInfo();
    return;
  }
  // The keys go back to the page, so that the arrows step on at once.
  findBox.blur();
  select(robot);
  zoomForRobot();
  centreSelected();
  keepMapInView();
  viewChanged();
}

// The robot on the cell at the step shown, else the robot whose package is there.
function robotOn(cell) {
  if (cell[0] < 0 || cell[0] >= HEIGHT || cell[1] < 0 || cell[1] >= WIDTH) return null;
  const index = cell[0] * WIDTH + cell[1], cells = cellsAt(Math.floor(position));
  for (const offset of [0, 1]) {
    for (let r = 0; r < ROBOTS; r++) if (cells[2 * r + offset] === index) return r;
  }
  return null;
}

document.getElementById("find-go").addEventListener("click", find);
followBox.addEventListener("change", function () { setFollow(followBox.checked); });
heatBox.addEventListener("change", function () { showHeat(heatBox.checked); });
chart.addEventListener("click", function (event) {
  pause();
  show(chartStep(event.clientX - chart.getBoundingClientRect().left));
});

board.dataset.follow = "off";
board.dataset.heat = "off";
board.dataset.selected = "";
new ResizeObserver(function () { drawChart(Math.floor(position)); }).observe(chartBox);
startControls({
  speeds: [0.25, 0.5, 1, 2, 4, 8, 16, 32, 64],
  describe: describe,
  stepShown: function (step) {
    finishedText.textContent = "tasks finished " + finishedBy[step] + " of " + FINISHED;
    drawChart(step);
  },
  robotOn: robotOn,
  selects: function (robot) {
    message = null;
    if (robot === null) setFollow(false);
  },
  beforeDraw: function () {
    if (following && selected !== null) centreSelected();
  },
  viewTaken: function () {
    if (following) setFollow(false);
  },
  keys: new Map([
    ["f", function () { setFollow(!following); }],
    ["h", function () {
      heatBox.checked = !heatShown;
      showHeat(heatBox.checked);
    }]
  ]),
  // The find box keeps what is typed in it but Enter and Escape.
  field: findBox,
  fieldKeys: new Map([["Enter", find], ["Escape", function () { findBox.blur(); }]])
});
board.dataset.ready = "1";
)JS";
