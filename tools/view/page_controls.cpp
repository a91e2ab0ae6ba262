#include "view/page.h"

// The controls both pages share: play/pause, the slider, the speed and zoom
// buttons, the keys, the step in the address and the selected robot. Playback
// runs on animation frames at the chosen speed and, when it stops, leaves the
// intervals between its frames in the canvas's data-frame-intervals (in
// milliseconds). A page's own part calls startControls once, with its hooks:
//   speeds        the speeds offered, as multiples of STEPS_PER_SECOND (1 among them);
//   describe()    the line under the controls;
//   stepShown(s)  what the page shows beside the step when step s comes into view;
//   robotOn(cell) the robot a click on [row, column] selects, or null;
// and, where the page has more:
//   selects(r)    told when robot r (or null) is selected;
//   beforeDraw()  runs before every frame is drawn;
//   viewTaken()   told when the user takes the view: a drag, the fit button or 0;
//   keys          a Map from a key to what it does, beside the shared keys;
//   field, fieldKeys  an input whose keys stay its own, but those in the Map fieldKeys.
const char* const PAGE_SCRIPT_CONTROLS = R"JS(
const slider = document.getElementById("slider");
const playButton = document.getElementById("play");
const stepText = document.getElementById("step");
const speedText = document.getElementById("speed");
const info = document.getElementById("info");
const STEPS_PER_SECOND = 4;

let page = null;
let speed = 0;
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

function stepsPerSecond() { return page.speeds[speed] * STEPS_PER_SECOND; }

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
  page.beforeDraw();
  drawFrame(position, selected);
}

function showNumbers() {
  const step = Math.floor(position);
  if (step === shown) return;
  shown = step;
  board.dataset.step = String(step);
  stepText.textContent = String(step);
  slider.value = String(step);
  page.stepShown(step);
  showInfo();
}

function showInfo() { info.textContent = page.describe(); }

function select(robot) {
  selected = robot;
  board.dataset.selected = robot === null ? "" : String(robot);
  page.selects(robot);
  showInfo();
  requestDraw();
}

function fitAgain() {
  page.viewTaken();
  fit();
}

// Captured before the slider or a button sees them, so that a key does the
// same whatever has the focus; keys with Ctrl, Alt or Meta are the browser's.
function onKey(event) {
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  const key = event.key;
  if (page.field !== null && event.target === page.field) {
    const own = page.fieldKeys.get(key);
    if (!own) return;
    own();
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
    fitAgain();
  } else if (key === "[" || key === "]") {
    setSpeed(speed + (key === "]" ? 1 : -1));
  } else if (key === "Escape") {
    select(null);
  } else if (page.keys.has(key)) {
    page.keys.get(key)();
  } else {
    return;
  }
  event.preventDefault();
}

function startControls(hooks) {
  const nothing = function () {};
  page = Object.assign({ selects: nothing, beforeDraw: nothing, viewTaken: nothing, keys: new Map(), field: null,
                         fieldKeys: new Map() }, hooks);
  speed = page.speeds.indexOf(1);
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
  document.getElementById("fit").addEventListener("click", fitAgain);
  window.addEventListener("hashchange", function () {
    const step = addressStep();
    if (step === null) return;
    pause();
    show(step);
  });
  window.addEventListener("keydown", onKey, true);
  // A press that moves less than a few pixels before it is released is a
  // click; anything more drags the map.
  listenToPointer(page.viewTaken, page.robotOn);
  setSpeed(speed);
  new ResizeObserver(resize).observe(frame);
  resize();
  const requested = addressStep();
  show(requested === null ? scene.start : requested);
}
)JS";
