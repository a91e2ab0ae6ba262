#include "view/page.h"

// The page's controls. Playback runs on animation frames at the chosen speed
// (0.25x to 16x of 4 steps per second) and, when it stops, leaves the
// intervals between its frames in the canvas's data-frame-intervals (in
// milliseconds). The step shown is kept in the address as "#step=N" while
// nothing plays. A click on a robot or its package selects it; a drag pans.
const char* const PAGE_SCRIPT_CONTROLS = R"JS(
const slider = document.getElementById("slider");
const playButton = document.getElementById("play");
const stepText = document.getElementById("step");
const speedText = document.getElementById("speed");
const deliveredText = document.getElementById("delivered");
const info = document.getElementById("info");
const jumpButton = document.getElementById("jump");
const SPEEDS = [0.25, 0.5, 1, 2, 4, 8, 16];
const STEPS_PER_SECOND = 4;
const HINT = "Click a robot to see its path. Keys: \u2190 \u2192 step, space plays, + and \u2212 zoom, " +
    "0 fits, [ and ] change the speed; drag to pan, the wheel zooms.";

let speed = SPEEDS.indexOf(1);
let position = 0;
let shown = -1;
let playing = null;
let selected = null;
let drawPending = false;
let lastFrame = null;
let intervals = [];

function requestDraw() {
  if (drawPending) return;
  drawPending = true;
  requestAnimationFrame(onFrame);
}

function stepsPerSecond() { return SPEEDS[speed] * STEPS_PER_SECOND; }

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
  drawFrame(position, selected);
}

function showNumbers() {
  const step = Math.floor(position);
  if (step === shown) return;
  shown = step;
  board.dataset.step = String(step);
  stepText.textContent = String(step);
  slider.value = String(step);
  if (packageCount > 0) deliveredText.textContent = "delivered " + deliveredAt(step) + " of " + packageCount;
  showInfo();
}

function showInfo() {
  if (selected === null) {
    info.textContent = HINT;
    return;
  }
  const r = robots[selected], step = Math.floor(position), k = at(r, step), p = r.path;
  let text = "robot " + selected + " at step " + step + ": on " + cellText(p[k], p[k + 1]);
  if (r.package) {
    text += ", its package on " + cellText(p[k + 2], p[k + 3]) + ", goal " + cellText(r.goal[0], r.goal[1]);
    text += r.deliveredFrom <= step ? " (delivered at step " + r.deliveredFrom + ")" : "";
  } else {
    text += ", no package";
  }
  text += "; its path: steps 0 to " + (r.steps - 1) + ", " + r.moves + (r.moves === 1 ? " move" : " moves");
  info.textContent = text;
}

function select(robot) {
  selected = robot;
  board.dataset.selected = robot === null ? "" : String(robot);
  showInfo();
  requestDraw();
}

// The robot on the cell at the step shown, else the robot whose package is there.
function robotOn(cell) {
  const step = Math.floor(position);
  for (const offset of [0, 2]) {
    for (let i = 0; i < robots.length; i++) {
      const k = at(robots[i], step) + offset;
      if ((offset === 0 || robots[i].package) && robots[i].path[k] === cell[0] && robots[i].path[k + 1] === cell[1])
        return i;
    }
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
document.getElementById("fit").addEventListener("click", fit);
if (jumpButton) {
  jumpButton.addEventListener("click", function () {
    pause();
    show(scene.violation.step);
    if (scene.violation.robots.length > 0) select(scene.violation.robots[0]);
    reveal(scene.violation.cells);
  });
}
window.addEventListener("hashchange", function () {
  const step = addressStep();
  if (step === null) return;
  pause();
  show(step);
});

// Captured before the slider or a button sees them, so that a key does the
// same whatever has the focus; keys with Ctrl, Alt or Meta are the browser's.
window.addEventListener("keydown", function (event) {
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  const key = event.key;
  if (key === "ArrowLeft" || key === "ArrowRight") {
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
    fit();
  } else if (key === "[" || key === "]") {
    setSpeed(speed + (key === "]" ? 1 : -1));
  } else if (key === "Escape") {
    select(null);
  } else {
    return;
  }
  event.preventDefault();
}, true);

// A press that moves less than a few pixels before it is released is a
// click; anything more drags the map.
listenToPointer(function () {});

setSpeed(speed);
new ResizeObserver(resize).observe(frame);
resize();
const requested = addressStep();
show(requested === null ? scene.start : requested);
)JS";
