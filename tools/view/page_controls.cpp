#include "view/page.h"

// The script moves the robots, packages and labels drawn by render_svg and
// redraws the trails with the same geometry: a cell's centre is column + 0.5,
// row + 0.5, a package's corner column + 0.2, row + 0.2.
const char* const PAGE_SCRIPT = R"JS((function () {
  "use strict";
  var scene = JSON.parse(document.getElementById("scene-data").textContent);
  var board = document.getElementById("board");
  var slider = document.getElementById("slider");
  var playButton = document.getElementById("play");
  var stepText = document.getElementById("step");
  var STEP_MS = 250;

  function drawn(kind, robot) {
    return board.querySelector(kind + '[data-robot="' + robot + '"]');
  }
  var shapes = scene.robots.map(function (r, i) {
    return {
      robot: drawn("circle.robot", i),
      label: drawn("text.label", i),
      trail: drawn("polyline.trail", i),
      package: r.package ? drawn("rect.package", i) : null,
      packageTrail: r.package ? drawn("polyline.package-trail", i) : null
    };
  });
  var step = 0;
  var timer = null;

  // A robot stands on its last step once its plan has ended.
  function lastIndex(r, s) { return Math.min(s, r.path.length / 4 - 1); }

  function drawTrail(r, s, offset, element) {
    var end = lastIndex(r, s), points = [], moves = 0, lastRow = 0, lastCol = 0;
    for (var t = 0; t <= end; t++) {
      var row = r.path[t * 4 + offset], col = r.path[t * 4 + offset + 1];
      if (t > 0 && row === lastRow && col === lastCol) continue;
      if (t > 0) moves++;
      points.push((col + 0.5) + "," + (row + 0.5));
      lastRow = row;
      lastCol = col;
    }
    element.setAttribute("points", points.join(" "));
    element.setAttribute("data-length", String(moves));
  }

  function place(element, row, col) {
    element.setAttribute("data-row", String(row));
    element.setAttribute("data-col", String(col));
  }

  function show(s) {
    step = Math.max(0, Math.min(scene.last, s));
    scene.robots.forEach(function (r, i) {
      var k = lastIndex(r, step) * 4, p = shapes[i];
      var row = r.path[k], col = r.path[k + 1];
      place(p.robot, row, col);
      p.robot.setAttribute("cx", String(col + 0.5));
      p.robot.setAttribute("cy", String(row + 0.5));
      p.label.setAttribute("x", String(col + 0.5));
      p.label.setAttribute("y", String(row + 0.5));
      drawTrail(r, step, 0, p.trail);
      if (p.package) {
        var packageRow = r.path[k + 2], packageCol = r.path[k + 3];
        place(p.package, packageRow, packageCol);
        p.package.setAttribute("x", String(packageCol + 0.2));
        p.package.setAttribute("y", String(packageRow + 0.2));
        drawTrail(r, step, 2, p.packageTrail);
      }
    });
    board.setAttribute("data-step", String(step));
    stepText.textContent = String(step);
    slider.value = String(step);
  }

  function pause() {
    if (timer !== null) clearInterval(timer);
    timer = null;
    playButton.textContent = "Play";
    playButton.setAttribute("aria-pressed", "false");
  }

  function play() {
    if (step >= scene.last) show(0);
    playButton.textContent = "Pause";
    playButton.setAttribute("aria-pressed", "true");
    timer = setInterval(function () {
      show(step + 1);
      if (step >= scene.last) pause();
    }, STEP_MS);
  }

  playButton.addEventListener("click", function () {
    if (timer === null) play(); else pause();
  });
  slider.addEventListener("input", function () {
    pause();
    show(Number(slider.value));
  });
  // Captured before the slider sees them, so that an arrow key moves one step
  // whatever has the focus.
  window.addEventListener("keydown", function (event) {
    var moves = { ArrowLeft: -1, ArrowRight: 1 };
    if (event.key in moves) {
      event.preventDefault();
      pause();
      show(step + moves[event.key]);
    } else if (event.key === "Home" || event.key === "End") {
      event.preventDefault();
      pause();
      show(event.key === "Home" ? 0 : scene.last);
    } else if (event.key === " " && event.target !== playButton) {
      event.preventDefault();
      playButton.click();
    }
  }, true);
  show(0);
})();
)JS";

const char* const PAGE_STYLE = R"CSS(body { font-family: sans-serif; margin: 16px; color: #222; background: #fff; }
h1 { font-size: 18px; margin: 0 0 4px 0; font-weight: 600; }
#verdict { margin: 0 0 10px 0; font-size: 14px; color: #444; }
#controls { display: flex; align-items: center; gap: 12px; margin-bottom: 10px; font-size: 14px; }
#play { min-width: 64px; padding: 4px 10px; font-size: 14px; }
#slider { width: 360px; }
#step { display: inline-block; min-width: 3ch; text-align: right; font-variant-numeric: tabular-nums; }
#keys { color: #777; }
#frame { overflow: auto; max-width: 100%; }
)CSS";
