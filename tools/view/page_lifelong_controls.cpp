#include "view/lifelong_page.h"

// The lifelong page's controls. Playback, the slider, the keys, the speed and
// the address (#step=N) work as on the plan's page. A click on a robot, or
// its number in the find box, selects it; finding also zooms in to at least
// FOUND_CELL pixels a cell and centres the robot. While "follow" is on, every
// frame centres the selected robot; a drag pans and turns it off. A click on
// the chart goes to that step. The canvas mirrors the state in data-step,
// data-selected, data-follow ("on"/"off") and data-heat ("on"/"off"), and
// when playback stops it leaves its frames' intervals in data-frame-intervals.
const char* const LIFELONG_SCRIPT_CONTROLS = R"JS(
const slider = document.getElementById("slider");
const playButton = document.getElementById("play");
const stepText = document.getElementById("step");
const speedText = document.getElementById("speed");
const finishedText = document.getElementById("finished");
const info = document.getElementById("info");
const findBox = document.getElementById("find");
const followBox = document.getElementById("follow");
const heatBox = document.getElementById("heat");
const SPEEDS = [0.25, 0.5, 1, 2, 4, 8, 16, 32, 64];
const STEPS_PER_SECOND = 4;
const FOUND_CELL = 16;
const HINT = "Click a robot or find it by number. Keys: \u2190 \u2192 step, space plays, + and \u2212 zoom, " +
    "0 fits, [ and ] change the speed, f follows, h the heat map; drag to pan, the wheel zooms.";

let speed = SPEEDS.indexOf(1);
let position = 0;
let shown = -1;
let playing = null;
let selected = null;
let following = false;
let drawPending = false;
let lastFrame = null;
let intervals = [];
let message = null;

function requestDraw() {
  if (drawPending) return;
  drawPending = true;
  requestAnimationFrame(onFrame);
}

function stepsPerSecond() { return SPEEDS[speed] * STEPS_PER_SECOND; }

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

function onFrame(now) {
  drawPending = false;
  if (playing) {
    if (lastFrame !== null) intervals.push(now - lastFrame);
    lastFrame = now;
    position = clamp(playing.from + (now - playing.since) / 1000 * stepsPerSecond(), playing.from, LAST);
    if (position >= LAST) pause();
    else requestDraw();
    showNumbers();
  }
  if (following && selected !== null) centreSelected();
  drawFrame(position, selected);
}

function showNumbers() {
  const step = Math.floor(position);
  if (step === shown) return;
  shown = step;
  board.dataset.step = String(step);
  stepText.textContent = String(step);
  slider.value = String(step);
  finishedText.textContent = "tasks finished " + finishedBy[step] + " of " + FINISHED;
  drawChart(step);
  showInfo();
}

function showInfo() {
  if (message !== null) {
    info.textContent = message;
    return;
  }
  if (selected === null) {
    info.textContent = HINT;
    return;
  }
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
  info.textContent = text;
}

function select(robot) {
  selected = robot;
  message = null;
  board.dataset.selected = robot === null ? "" : String(robot);
  if (robot === null) setFollow(false);
  showInfo();
  requestDraw();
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

playButton.addEventListener("click", function () {
  if (playing) pause(); else play();
});
slider.addEventListener("input", function () {
  pause();
  show(Number(slider.value));
});
document.getElementById("slower").addEventListener("click", function () { setSpeed(speed - 1); });
document.getElementById("faster").addEventListener("click", function () { setSpeed(speed + 1); });
document.getElementById("zoom-in").addEventListener("click", function () { zoomCentre(ZOOM_STEP); });
document.getElementById("zoom-out").addEventListener("click", function () { zoomCentre(1 / ZOOM_STEP); });
document.getElementById("fit").addEventListener("click", function () {
  setFollow(false);
  fit();
});
document.getElementById("find-go").addEventListener("click", find);
followBox.addEventListener("change", function () { setFollow(followBox.checked); });
heatBox.addEventListener("change", function () { showHeat(heatBox.checked); });
chart.addEventListener("click", function (event) {
  pause();
  show(chartStep(event.clientX - chart.getBoundingClientRect().left));
});
window.addEventListener("hashchange", function () {
  const step = addressStep();
  if (step === null) return;
  pause();
  show(step);
});

// Captured before the slider or a button sees them, so that a key does the
// same whatever has the focus; keys with Ctrl, Alt or Meta are the
// browser's, and the find box keeps what is typed in it but Enter and Escape.
window.addEventListener("keydown", function (event) {
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  const key = event.key;
  if (event.target === findBox) {
    if (key === "Enter") find();
    else if (key === "Escape") findBox.blur();
    else return;
  } else if (key === "ArrowLeft" || key === "ArrowRight") {
    pause();
    show(Math.floor(position) + (key === "ArrowRight" ? 1 : -1));
  } else if (key === "Home" || key === "End") {
    pause();
    show(key === "Home" ? 0 : LAST);
  } else if (key === " ") {
    if (event.target === playButton) return;
    playButton.click();
  } else if (key === "+" || key === "=") {
    zoomCentre(ZOOM_STEP);
  } else if (key === "-" || key === "_") {
    zoomCentre(1 / ZOOM_STEP);
  } else if (key === "0") {
    setFollow(false);
    fit();
  } else if (key === "[" || key === "]") {
    setSpeed(speed + (key === "]" ? 1 : -1));
  } else if (key === "f") {
    setFollow(!following);
  } else if (key === "h") {
    heatBox.checked = !heatShown;
    showHeat(heatBox.checked);
  } else if (key === "Escape") {
    select(null);
  } else {
    return;
  }
  event.preventDefault();
}, true);

listenToPointer(function () {
  if (following) setFollow(false);
});

setSpeed(speed);
board.dataset.follow = "off";
board.dataset.heat = "off";
board.dataset.selected = "";
new ResizeObserver(resize).observe(frame);
new ResizeObserver(function () { drawChart(Math.floor(position)); }).observe(chartBox);
resize();
const requested = addressStep();
show(requested === null ? scene.start : requested);
board.dataset.ready = "1";
)JS";
