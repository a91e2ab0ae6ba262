// Playback both pages share: the step in the address, showing a step,
// playing, pausing, the speed, and the pointer on the map. They read the
// shared controls' state (position, playing, speed, page's speeds, the
// buttons) and call their showNumbers, requestDraw and select.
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
  speed = clamp(index, 0, page.speeds.length - 1);
  const rate = stepsPerSecond();
  speedText.textContent = page.speeds[speed] + "x, " + rate + (rate === 1 ? " step/s" : " steps/s");
  // Playback goes on from where it is, at the new speed.
  if (playing) playing = { since: performance.now(), from: position };
}

// A drag pans the map (`dragBegins` is told as one starts), a click selects
// the robot `robotAt` finds on the cell under it, and the wheel zooms about
// the cursor.
function listenToPointer(dragBegins, robotAt) {
  let drag = null;
  function pointAt(event) {
    const box = board.getBoundingClientRect();
    return [event.clientX - box.left, event.clientY - box.top];
  }
  board.addEventListener("pointerdown", function (event) {
    if (event.button !== 0) return;
    drag = { x: event.clientX, y: event.clientY, moved: false };
    board.setPointerCapture(event.pointerId);
  });
  board.addEventListener("pointermove", function (event) {
    if (!drag) return;
    const dx = event.clientX - drag.x, dy = event.clientY - drag.y;
    if (!drag.moved && Math.abs(dx) + Math.abs(dy) < 4) return;
    if (!drag.moved) dragBegins();
    drag.moved = true;
    board.classList.add("dragging");
    drag.x = event.clientX;
    drag.y = event.clientY;
    panBy(dx, dy);
  });
  board.addEventListener("pointerup", function (event) {
    if (!drag) return;
    const clicked = !drag.moved;
    drag = null;
    board.classList.remove("dragging");
    if (clicked) {
      const point = pointAt(event);
      select(robotAt(cellUnder(point[0], point[1])));
    }
  });
  board.addEventListener("pointercancel", function () {
    drag = null;
    board.classList.remove("dragging");
  });
  board.addEventListener("wheel", function (event) {
    event.preventDefault();
    const lines = event.deltaMode === 1 ? 16 : event.deltaMode === 2 ? view.height : 1;
    const point = pointAt(event);
    zoomAt(Math.exp(-event.deltaY * lines * 0.002), point[0], point[1]);
  }, { passive: false });
}
)JS";
