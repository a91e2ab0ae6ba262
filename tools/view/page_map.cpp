#include "view/page.h"

// What both pages read first: the scene from its data element, its last step
// and the map's size, the robots' colours, and images of the map at one pixel
// per cell, drawn once and scaled up without smoothing.
const char* const PAGE_SCRIPT_MAP = R"JS(
const scene = JSON.parse(document.getElementById("scene-data").textContent);
const LAST = scene.last;
// An empty map still gets one cell of room, so that the view has a size.
const MAP_WIDTH = Math.max(scene.width, 1);
const MAP_HEIGHT = Math.max(scene.height, 1);

// The static drawing's colours: successive robots a golden angle apart on the
// colour wheel, so that neighbours in number never look alike.
function hue(robot) { return Math.floor(robot * 137508 / 1000) % 360; }
function robotColour(robot) { return "hsl(" + hue(robot) + ",70%,40%)"; }
function packageColour(robot) { return "hsl(" + hue(robot) + ",75%,72%)"; }

// Pixels of a cell each, row by row; paint(cell, data, k) sets the cell's
// red, green, blue and alpha at data[k] to data[k + 3], clear if it sets
// nothing.
function cellPixels(paint) {
  const pixels = new ImageData(MAP_WIDTH, MAP_HEIGHT);
  for (let cell = 0; cell < MAP_WIDTH * MAP_HEIGHT; cell++) paint(cell, pixels.data, cell * 4);
  return pixels;
}

function imageOf(pixels) {
  const image = document.createElement("canvas");
  image.width = MAP_WIDTH;
  image.height = MAP_HEIGHT;
  image.getContext("2d").putImageData(pixels, 0, 0);
  return image;
}

// The map, its blocked cells dark; blocked(cell) is null for a cell of the
// image that is not on the map, which stays clear.
function mapImage(blocked) {
  return imageOf(cellPixels(function (cell, data, k) {
    const dark = blocked(cell);
    if (dark === null) return;
    data[k] = dark ? 0x34 : 0xf7;
    data[k + 1] = dark ? 0x36 : 0xf7;
    data[k + 2] = dark ? 0x3b : 0xf2;
    data[k + 3] = 255;
  }));
}
)JS";
