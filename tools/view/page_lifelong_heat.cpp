#include "view/lifelong_page.h"

// The heat map of waits up to the step shown. heat[cell] counts the steps that
// robots holding a task stood still on the cell up to heatWalk's step; it is
// brought to another step by walking on from there or, further away, by
// taking off the steps walked since the kept step before and then adding or
// taking off whole blocks of waits. Its image is a pixel a cell, clear where
// none waited, then from pale orange to deep red on a logarithmic scale up to
// the cell with the most waits over the whole run, so that a colour means the
// same count at every step. Only the cells whose count changes are painted
// again, and only their tiles of TILE x TILE cells are put into the image.
const char* const LIFELONG_SCRIPT_HEAT = R"JS(
const heat = new Uint32Array(MAP_WIDTH * MAP_HEIGHT);
let heatWalk = walkFrom(0);
let heatPixels = null, heatImage = null;
const TILE = 64;
const TILES_ACROSS = Math.ceil(MAP_WIDTH / TILE);
const dirtyTile = new Uint8Array(TILES_ACROSS * Math.ceil(MAP_HEIGHT / TILE));
const dirtyTiles = [];

function heatColour(count, data, k) {
  if (count === 0) {
    data[k] = data[k + 1] = data[k + 2] = data[k + 3] = 0;
    return;
  }
  const x = Math.log(count + 1) / Math.log(mostWaits + 1);
  data[k] = 255 - Math.round(75 * x);
  data[k + 1] = Math.round(190 * (1 - x));
  data[k + 2] = Math.round(60 * (1 - x));
  data[k + 3] = Math.round(110 + 145 * x);
}

function changeHeat(cell, by) {
  heat[cell] += by;
  if (heatPixels === null) return;
  heatColour(heat[cell], heatPixels.data, cell * 4);
  const tile = Math.floor(cell / MAP_WIDTH / TILE) * TILES_ACROSS + Math.floor(cell % MAP_WIDTH / TILE);
  if (dirtyTile[tile]) return;
  dirtyTile[tile] = 1;
  dirtyTiles.push(tile);
}

function changeBlock(block, sign) {
  for (let i = blockStart[block]; i < blockStart[block + 1]; i += 2)
    changeHeat(blockWaits[i], sign * blockWaits[i + 1]);
}

function walkHeat(walk, to, sign) {
  while (walk.step < to) {
    const n = walkStep(walk, waited);
    for (let i = 0; i < n; i++) changeHeat(waited[i], sign);
  }
}

function heatTo(t) {
  if (t < heatWalk.step || t - heatWalk.step >= KEY_EVERY) {
    const from = Math.floor(heatWalk.step / KEY_EVERY), to = Math.floor(t / KEY_EVERY);
    walkHeat(walkFrom(from), heatWalk.step, -1);
    for (let b = from; b < to; b++) changeBlock(b, 1);
    for (let b = from - 1; b >= to; b--) changeBlock(b, -1);
    heatWalk = walkFrom(to);
  }
  walkHeat(heatWalk, t, 1);
}

// Brings the image to the waits up to `step`; says whether it changed.
function heatAt(step) {
  if (heatImage === null) {
    heatTo(step);
    heatPixels = cellPixels(function (cell, data, k) { heatColour(heat[cell], data, k); });
    heatImage = imageOf(heatPixels);
    return true;
  }
  if (heatWalk.step === step) return false;
  heatTo(step);
  const g = heatImage.getContext("2d");
  for (const tile of dirtyTiles) {
    g.putImageData(heatPixels, 0, 0, tile % TILES_ACROSS * TILE, Math.floor(tile / TILES_ACROSS) * TILE, TILE, TILE);
    dirtyTile[tile] = 0;
  }
  const changed = dirtyTiles.length > 0;
  dirtyTiles.length = 0;
  return changed;
}
)JS";
