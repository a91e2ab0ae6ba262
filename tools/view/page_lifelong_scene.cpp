#include "view/lifelong_page.h"

// The run the page plays, decoded once when the page opens: the map, every
// robot's step codes (one byte each, step by step), the jumps, the events by
// robot and the count of tasks finished by each step. One pass over the whole
// run keeps every KEY_EVERY-th step's cells, so that any step is at most
// KEY_EVERY - 1 steps from one kept, and counts, for each block of steps
// between two kept ones, the steps that robots on a task stood still on each
// cell, which the heat map adds up to the step shown.
const char* const LIFELONG_SCRIPT_SCENE = R"JS(
const ROBOTS = scene.robots;
const WIDTH = scene.width;
const HEIGHT = scene.height;
// The moves of the codes: stay, up, down, left, right.
const DELTA = [0, -WIDTH, WIDTH, -1, 1];
const ROW_STEP = [0, -1, 1, 0, 0];
const COL_STEP = [0, 0, 0, -1, 1];
const MOVES = 5, PLACED_ANEW = 10, JUMPED = 15;
const ASSIGNED = 0, APPEARED = 1, DELIVERED = 2, VISITED = 3;
const KEY_EVERY = 64;

function bytesOf(text) {
  const chars = atob(text);
  const bytes = new Uint8Array(chars.length);
  for (let i = 0; i < chars.length; i++) bytes[i] = chars.charCodeAt(i);
  return bytes;
}

// A number of 7-bit groups at bytes[at.k], low group first; moves at.k past it.
function groups(bytes, at) {
  let value = 0, scale = 1, byte;
  do {
    byte = bytes[at.k++];
    value += (byte & 127) * scale;
    scale *= 128;
  } while (byte & 128);
  return value;
}

const free = new Uint8Array(MAP_WIDTH * MAP_HEIGHT);
(function () {
  const bytes = bytesOf(scene.map), at = { k: 0 };
  let cell = 0, open = true;
  while (at.k < bytes.length) {
    const run = groups(bytes, at);
    if (open) free.fill(1, cell, cell + run);
    cell += run;
    open = !open;
  }
})();

// codes[(t - 1) * ROBOTS + r]: robot r's step from t - 1 to t, range decoded
// with the model of the viewer's step_coder.h. Every number stays below 2^32,
// so the arithmetic is exact in doubles.
const codes = new Uint8Array(ROBOTS * LAST);
(function () {
  const bytes = bytesOf(scene.moves);
  const probabilities = new Uint16Array(256 * 16).fill(1024);
  const before = new Uint8Array(ROBOTS), twoBefore = new Uint8Array(ROBOTS);
  let range = 0xFFFFFFFF, code = 0, k = 0;
  const next = function () { return k < bytes.length ? bytes[k++] : 0; };
  for (let i = 0; i < 5; i++) code = (code * 256 + next()) % 4294967296;
  for (let at = 0, robot = 0; at < codes.length; at++) {
    const base = (before[robot] * 16 + twoBefore[robot]) * 16;
    let node = 1;
    for (let bit = 0; bit < 4; bit++) {
      const p = probabilities[base + node], bound = (range >>> 11) * p;
      if (code < bound) {
        range = bound;
        probabilities[base + node] = p + ((2048 - p) >> 5);
        node = node * 2;
      } else {
        code -= bound;
        range -= bound;
        probabilities[base + node] = p - (p >> 5);
        node = node * 2 + 1;
      }
      while (range < 16777216) {
        range *= 256;
        code = code * 256 + next();
      }
    }
    codes[at] = node - 16;
    twoBefore[robot] = before[robot];
    before[robot] = node - 16;
    if (++robot === ROBOTS) robot = 0;
  }
})();

const jumps = scene.jumps;
const jumpAt = new Map();
for (let j = 0; j < jumps.length; j += 4) jumpAt.set(jumps[j] * ROBOTS + jumps[j + 1], j);

// Moves cells (robot, package of every robot) from step t - 1 to step t.
function applyStep(cells, t) {
  const base = (t - 1) * ROBOTS;
  for (let r = 0; r < ROBOTS; r++) {
    const code = codes[base + r];
    if (code >= PLACED_ANEW) {
      const j = jumpAt.get(t * ROBOTS + r);
      cells[2 * r] = jumps[j + 2];
      cells[2 * r + 1] = jumps[j + 3];
    } else if (code !== 0) {
      const d = DELTA[code % MOVES];
      cells[2 * r] += d;
      if (code >= MOVES) cells[2 * r + 1] += d;
    }
  }
}

const events = scene.events;
const robotEvents = [];
for (let r = 0; r < ROBOTS; r++) robotEvents.push([]);
const finishedBy = new Uint32Array(LAST + 1);
for (let e = 0; e < events.length; e += 4) {
  const robot = events[e + 3];
  if (robot >= 0 && robot < ROBOTS) robotEvents[robot].push(e);
  if (events[e + 1] === DELIVERED || events[e + 1] === VISITED) finishedBy[events[e]]++;
}
for (let t = 1; t <= LAST; t++) finishedBy[t] += finishedBy[t - 1];
const FINISHED = finishedBy[LAST];

// The task robot r holds at step t: its number, the step it was given at and
// whether it is finished by t; null when it has had none.
function taskAt(r, t) {
  let found = null;
  for (const e of robotEvents[r]) {
    if (events[e] > t) break;
    const kind = events[e + 1];
    if (kind === ASSIGNED) found = { task: events[e + 2], since: events[e], finished: false };
    else if ((kind === DELIVERED || kind === VISITED) && found && found.task === events[e + 2]) found.finished = true;
  }
  return found;
}

// A walk through the run: the cells at its step, which robots hold a task
// then, and the next event to take in.
function walkFrom(kept) {
  return { step: kept * KEY_EVERY, cells: keyframes[kept].slice(), busy: keyBusy[kept].slice(), e: keyEvents[kept] };
}

// Moves the walk on a step, writing into `waited` the cells where robots
// holding a task stood still in that step, and returns how many there are. A
// robot holds a task from the step after it is given one to the step it
// finishes it.
function walkStep(walk, waited) {
  const t = walk.step + 1, busy = walk.busy, cells = walk.cells;
  for (; walk.e < events.length && events[walk.e] < t; walk.e += 4) {
    const robot = events[walk.e + 3], kind = events[walk.e + 1];
    if (robot < 0 || robot >= ROBOTS) continue;
    if (kind === ASSIGNED) busy[robot] = 1;
    else if (kind === DELIVERED || kind === VISITED) busy[robot] = 0;
  }
  const base = (t - 1) * ROBOTS;
  let n = 0;
  for (let r = 0; r < ROBOTS; r++) {
    const code = codes[base + r];
    if (busy[r] && code % MOVES === 0 && code !== JUMPED) waited[n++] = cells[2 * r];
  }
  applyStep(cells, t);
  walk.step = t;
  return n;
}

// One walk through the run keeps every KEY_EVERY-th step (its cells, the
// robots holding a task and the next event), and the waits of each block of
// steps after a kept one up to the next: block b's cells and their counts are
// the pairs blockWaits[blockStart[b]] to blockWaits[blockStart[b + 1] - 1].
const keyframes = [], keyBusy = [], keyEvents = [];
const blockStart = [0];
let blockWaits = new Int32Array(1024);
let mostWaits = 0;
const waited = new Int32Array(Math.max(ROBOTS, 1));
(function () {
  const walk = { step: 0, cells: Int32Array.from(scene.first), busy: new Uint8Array(ROBOTS), e: 0 };
  const inBlock = new Uint32Array(MAP_WIDTH * MAP_HEIGHT), total = new Uint32Array(MAP_WIDTH * MAP_HEIGHT);
  const touched = [];
  let pairs = 0;
  const keep = function () {
    keyframes.push(walk.cells.slice());
    keyBusy.push(walk.busy.slice());
    keyEvents.push(walk.e);
  };
  keep();
  while (walk.step < LAST) {
    const n = walkStep(walk, waited);
    for (let i = 0; i < n; i++) if (inBlock[waited[i]]++ === 0) touched.push(waited[i]);
    if (walk.step % KEY_EVERY !== 0 && walk.step < LAST) continue;
    if (pairs + 2 * touched.length > blockWaits.length) {
      const more = new Int32Array(Math.max(2 * blockWaits.length, pairs + 2 * touched.length));
      more.set(blockWaits);
      blockWaits = more;
    }
    for (const cell of touched) {
      blockWaits[pairs++] = cell;
      blockWaits[pairs++] = inBlock[cell];
      total[cell] += inBlock[cell];
      if (total[cell] > mostWaits) mostWaits = total[cell];
      inBlock[cell] = 0;
    }
    touched.length = 0;
    blockStart.push(pairs);
    if (walk.step % KEY_EVERY === 0) keep();
  }
})();

// The cells at the step shown, moved on step by step while playing forward
// and taken from the kept step at or before a step further away.
const shownCells = Int32Array.from(scene.first);
let cellsStep = 0;
function cellsAt(t) {
  if (t < cellsStep || t - cellsStep >= KEY_EVERY) {
    const k = Math.floor(t / KEY_EVERY);
    shownCells.set(keyframes[k]);
    cellsStep = k * KEY_EVERY;
  }
  while (cellsStep < t) applyStep(shownCells, ++cellsStep);
  return shownCells;
}

const robotColours = [], packageColours = [];
for (let r = 0; r < ROBOTS; r++) {
  robotColours.push(robotColour(r));
  packageColours.push(packageColour(r));
}

function rowOf(cell) { return Math.floor(cell / WIDTH); }
function colOf(cell) { return cell % WIDTH; }
function cellText(cell) { return "(" + rowOf(cell) + ", " + colOf(cell) + ")"; }
)JS";
