#!/usr/bin/env python3
"""Lifelong problem generator (standard library only): writes a problem in the competition start
kit's formats on a `.map` file, with N robots on distinct free start cells and T tasks drawn between
free cells, deterministically from a seed.

Reads the map in the `.map` benchmark format (header `type octile`, `height H`, `width W`, `map`,
then H rows; only `@` and `T` block, as the start kit reads maps: its `E` and `S` cells are free).
Writes, into the output folder:
  * maps/NAME.map     a copy of the map;
  * agents/NAME.agents  "# ..." then N, then one start cell a line (row * width + column);
  * tasks/NAME.tasks    "# ..." then T, then one task a line: its cells, separated by commas;
  * NAME.json         mapFile, agentFile, teamSize, taskFile, numTasksReveal (as the start kit's).

Guarantees: start cells are free and pairwise distinct; every task cell is free; a task's first cell
is never a start; each task has --errands cells (default 2: where its package appears and where it
leaves), consecutive cells distinct. Whether pushes can do a task is left to the runner, which
reports and skips a task no pushes can do, as it does for the start kit's own problems.

Example (from the project folder):
  python3 bench/make_lifelong.py --map ../shared/bench/maps/warehouse_long_corridor_large.map \
      --robots 10000 --tasks 100000 --seed 1 -o /tmp/warehouse-10000
"""

import argparse
import json
import os
import random
import sys


def read_map(path):
    with open(path) as f:
        lines = f.read().split("\n")
    header = {}
    at = 0
    while at < len(lines) and lines[at].strip() != "map":
        parts = lines[at].split()
        if len(parts) == 2:
            header[parts[0]] = parts[1]
        at += 1
    height, width = int(header["height"]), int(header["width"])
    rows = lines[at + 1:at + 1 + height]
    if len(rows) != height or any(len(row) < width for row in rows):
        raise ValueError(f"{path}: the map has fewer rows or columns than its header says")
    free = [i * width + j for i in range(height) for j in range(width) if rows[i][j] not in "@T"]
    return "\n".join(lines[:at + 1 + height]) + "\n", width, free


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--map", required=True)
    parser.add_argument("--robots", type=int, required=True)
    parser.add_argument("--tasks", type=int, required=True)
    parser.add_argument("--errands", type=int, default=2, help="cells of a task (default 2)")
    parser.add_argument("--reveal", type=float, default=1.5, help="numTasksReveal (default 1.5)")
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--name", help="the problem's name (default: the map's and the robots)")
    parser.add_argument("-o", "--output", required=True, help="the folder to write into")
    args = parser.parse_args()
    text, width, free = read_map(args.map)
    if args.robots > len(free):
        print(f"make_lifelong: {args.robots} robots do not fit on {len(free)} free cells", file=sys.stderr)
        return 2
    if args.errands < 1 or args.tasks < 1:
        print("make_lifelong: --tasks and --errands are at least 1", file=sys.stderr)
        return 2
    rng = random.Random(args.seed)
    starts = rng.sample(free, args.robots)
    start_set = set(starts)
    firsts = [cell for cell in free if cell not in start_set] or free
    tasks = []
    for _ in range(args.tasks):
        task = [rng.choice(firsts)]
        while len(task) < args.errands:
            cell = rng.choice(free)
            if cell != task[-1]:
                task.append(cell)
        tasks.append(task)
    map_name = os.path.splitext(os.path.basename(args.map))[0]
    name = args.name or f"{map_name}_{args.robots}"
    for folder in ("maps", "agents", "tasks"):
        os.makedirs(os.path.join(args.output, folder), exist_ok=True)
    with open(os.path.join(args.output, "maps", map_name + ".map"), "w") as f:
        f.write(text)
    with open(os.path.join(args.output, "agents", name + ".agents"), "w") as f:
        f.write(f"# made by make_lifelong.py, seed {args.seed}\n{len(starts)}\n")
        f.write("".join(f"{cell}\n" for cell in starts))
    with open(os.path.join(args.output, "tasks", name + ".tasks"), "w") as f:
        f.write(f"# made by make_lifelong.py, seed {args.seed}\n{len(tasks)}\n")
        f.write("".join(",".join(map(str, task)) + "\n" for task in tasks))
    problem = {"mapFile": f"maps/{map_name}.map", "agentFile": f"agents/{name}.agents", "teamSize": len(starts),
               "taskFile": f"tasks/{name}.tasks", "numTasksReveal": args.reveal}
    with open(os.path.join(args.output, name + ".json"), "w") as f:
        json.dump(problem, f, indent=4)
        f.write("\n")
    print(os.path.join(args.output, name + ".json"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
