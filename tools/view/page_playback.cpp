// The playback both pages share: the step in the address, showing a step,
// playing, pausing and the speed. It reads the page's own globals (position,
// LAST, playing, the buttons) and calls its showNumbers and requestDraw.
#include "view/page.h"

const char* const PAGE_SCRIPT_PLAYBACK = R"JS(
function writeAddress() {
  const wanted = "#step=" + Math.floor(position);
  if (location.hash !== wanted) history.replaceState(null, "", wanted);
}

function addressStep() {
  const found = /^#step=(\d+)$/.exec(location.hash);
  return found ? Number(found[1]) : null;
}

function show(step) {
  position = clamp(Math.floor(step), 0, LAST);
  showNumbers();
  writeAddress();
  requestDraw();
}

function pause() {
  if (!playing) return;
  playing = null;
  position = Math.floor(position);
  board.dataset.frameIntervals = intervals.map(function (ms) { return ms.toFixed(2); }).join(" ");
  playButton.textContent = "Play";
  playButton.setAttribute("aria-pressed", "false");
  showNumbers();
  writeAddress();
  requestDraw();
}

function play() {
  if (position >= LAST) show(0);
  playing = { since: performance.now(), from: position };
  intervals = [];
  lastFrame = null;
  playButton.textContent = "Pause";
  playButton.setAttribute("aria-pressed", "true");
  requestDraw();
}

function setSpeed(index) {
  speed = clamp(index, 0, SPEEDS.length - 1);
  const rate = stepsPerSecond();
  speedText.textContent = SPEEDS[speed] + "x, " + rate + (rate === 1 ? " step/s" : " steps/s");
  // Playback goes on from where it is, at the new speed.
  if (playing) playing = { since: performance.now(), from: position };
}
)JS";
