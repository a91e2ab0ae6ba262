#!/usr/bin/env python3
"""Writes the inputs of the README's Limits table into a folder.

usage: limit_inputs.py OUT_DIR

  big-input.json       a 100 MB document: a small problem plus a 100 MB unknown string member
  deep-nesting.json    an unknown member nested 10^6 arrays deep
  grid-2000.json       a 2000x2000 map with 10 pushing robots
  idle-10000.json      10,000 robots without packages on a 128x128 map
  push-1000.json       1,000 robots with packages on a 256x256 map
"""
import os
import sys


def splitmix(seed):
    state = seed
    while True:
        state = (state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        yield z ^ (z >> 31)


def grid_text(height, width):
    row = "[" + ",".join(['"."'] * width) + "]"
    return "[" + ",\n".join([row] * height) + "]"


def write(path, text):
    with open(path, "w") as out:
        out.write(text)


def pushing_tasks(count, height, width, seed):
    """Robot west of its package, goal a few cells east: every task is plannable alone."""
    random = splitmix(seed)
    used = set()
    tasks = []
    while len(tasks) < count:
        row = next(random) % height
        column = next(random) % (width - 8)
        cells = [(row, column + k) for k in range(6)]
        if any(c in used for c in cells):
            continue
        used.update(cells)
        tasks.append('{"robot":[%d,%d],"package":[%d,%d],"goal":[%d,%d]}' % (row, column, row, column + 1, row, column + 5))
    return "[" + ",".join(tasks) + "]"


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    problem = '{"grid":[["."]],"tasks":[{"robot":[0,0],"goal":[0,0]}],"x":"'
    write(os.path.join(out, "big-input.json"), problem + "a" * (100 * 1000 * 1000) + '"}')
    write(os.path.join(out, "deep-nesting.json"),
          '{"grid":[],"tasks":[],"x":' + "[" * 1000000 + "]" * 1000000 + "}")
    write(os.path.join(out, "grid-2000.json"),
          '{"grid":' + grid_text(2000, 2000) + ',"tasks":' + pushing_tasks(10, 2000, 2000, 1) + "}")
    idle = ",".join('{"robot":[%d,%d],"goal":[0,0]}' % (i // 100, i % 100) for i in range(10000))
    write(os.path.join(out, "idle-10000.json"), '{"grid":' + grid_text(128, 128) + ',"tasks":[' + idle + "]}")
    write(os.path.join(out, "push-1000.json"),
          '{"grid":' + grid_text(256, 256) + ',"tasks":' + pushing_tasks(1000, 256, 256, 2) + "}")


if __name__ == "__main__":
    main()
