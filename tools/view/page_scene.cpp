#include "view/page.h"

// The scene the page plays, read from its data element, and what every part
// of the script asks of it: where a robot and its package stand at a step, the
// robots' colours and how many packages are delivered at a step.
const char* const PAGE_SCRIPT_SCENE = R"JS(
const scene = JSON.parse(document.getElementById("scene-data").textContent);
const robots = scene.robots;
const LAST = scene.last;
// An empty map still gets one cell of room, so that the view has a size.
const MAP_WIDTH = Math.max(scene.width, 1);
const MAP_HEIGHT = Math.max(scene.height, 1);

// The static drawing's colours: successive robots a golden angle apart on the
// colour wheel, so that neighbours in number never look alike.
function hue(robot) { return Math.floor(robot * 137508 / 1000) % 360; }

// The index in a robot's path of its row at step t; a robot stands on its
// last step once its plan has ended.
function at(r, t) { return Math.min(t, r.steps - 1) * 4; }

function cellText(row, col) { return "(" + row + ", " + col + ")"; }

robots.forEach(function (r, i) {
  const p = r.path;
  r.steps = p.length / 4;
  r.colour = "hsl(" + hue(i) + ",70%,40%)";
  r.packageColour = "hsl(" + hue(i) + ",75%,72%)";
  r.moves = 0;
  let top = p[0], bottom = p[0], left = p[1], right = p[1];
  for (let t = 1; t < r.steps; t++) {
    if (p[t * 4] !== p[t * 4 - 4] || p[t * 4 + 1] !== p[t * 4 - 3]) r.moves++;
    for (const k of [t * 4, t * 4 + 2]) {
      top = Math.min(top, p[k]); bottom = Math.max(bottom, p[k]);
      left = Math.min(left, p[k + 1]); right = Math.max(right, p[k + 1]);
    }
  }
  // The cells the robot and its package ever cover, to skip what is out of view.
  r.box = { top: top, bottom: bottom, left: left, right: right };
  r.deliveredFrom = "delivered" in r ? r.delivered : Infinity;
});
const packageCount = robots.filter(function (r) { return r.package; }).length;

function deliveredAt(step) {
  let count = 0;
  for (const r of robots) if (r.deliveredFrom <= step) count++;
  return count;
}

// The map at one pixel per cell, drawn once and scaled up without smoothing.
function mapImage() {
  const image = document.createElement("canvas");
  image.width = MAP_WIDTH;
  image.height = MAP_HEIGHT;
  const g = image.getContext("2d");
  const pixels = g.createImageData(MAP_WIDTH, MAP_HEIGHT);
  for (let row = 0; row < scene.height; row++) {
    const line = scene.map[row];
    for (let col = 0; col < scene.width; col++) {
      const blocked = line.charCodeAt(col) === 35;
      const k = (row * MAP_WIDTH + col) * 4;
      pixels.data[k] = blocked ? 0x34 : 0xf7;
      pixels.data[k + 1] = blocked ? 0x36 : 0xf7;
      pixels.data[k + 2] = blocked ? 0x3b : 0xf2;
      pixels.data[k + 3] = 255;
    }
  }
  g.putImageData(pixels, 0, 0);
  return image;
}
)JS";
