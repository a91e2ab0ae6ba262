#!/usr/bin/env python3
"""Measures how well pushplan-solve keeps its limits: for each case the wall
time until the answer is out, and until the process has ended, against the
time limit T (the answer is due by T + 5% + 50 ms, counted from the end of
reading the problem, so the reading time is measured apart and added), and
the peak resident memory against the memory limit.

    bench/solve_limits.py [--solve build/release/pushplan-solve] [--big]

--big adds 10,000 robots on orz900d (generating the problem takes minutes).
Prints one table row a case; the figures go into the README's limits table.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = os.path.join(HERE, "..", "..", "shared", "bench")


def open_grid(path, height, width, tasks):
    with open(path, "w") as f:
        row = "[" + ",".join(['"."'] * width) + "]"
        f.write('{"grid":[' + ",".join([row] * height) + '],"tasks":' + json.dumps(tasks) + "}")


def solvable(path, map_name, robots, seed=1):
    if os.path.exists(path):
        return
    subprocess.run([sys.executable, os.path.join(SHARED, "tools", "gen_solvable.py"), "--map",
                    os.path.join(SHARED, "maps", map_name), "--robots", str(robots), "--package-fraction", "0.8",
                    "--max-dist", "30", "--seed", str(seed), "-o", path], check=True, stdout=subprocess.DEVNULL)


def read_seconds(solve, problem):
    """The time to read the problem and refuse it for an unknown solver option
    is near the reading time; a run with no robots would skip the grid."""
    started = time.monotonic()
    subprocess.run([solve, "-i", problem, "--budget", "1", "--quiet", "-o", os.devnull, "--memory-limit", "1"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - started


def run(solve, problem, arguments):
    """The answer is out when its file is renamed into place, which is before
    the process ends: the system still has to take back the memory of a big
    search then. Both times are measured, from the start of the process."""
    answer = problem + ".answer"
    if os.path.exists(answer):
        os.remove(answer)
    command = ["/usr/bin/time", "-f", "%e %M", "-o", problem + ".time", solve, "-i", problem, "-o", answer,
               "--quiet"] + arguments
    started = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    out = None
    while child.poll() is None:
        if out is None and os.path.exists(answer):
            out = time.monotonic() - started
        time.sleep(0.001)
    ended = time.monotonic() - started
    if out is None:
        out = ended
    err = child.stderr.read()
    with open(problem + ".time") as f:
        kib = f.read().split()[-1]
    return out, ended, int(kib) / 1024, child.returncode, err.strip().splitlines()[-1:] or [""]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--solve", default=os.path.join(HERE, "..", "build", "release", "pushplan-solve"))
    parser.add_argument("--big", action="store_true")
    parser.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "pushplan-solve-limits"))
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    w = lambda name: os.path.join(args.work, name)

    open_grid(w("grid-2000.json"), 2000, 2000, [{"robot": [1, 0], "package": [1, 1], "goal": [1500, 1900]}])
    open_grid(w("grid-5000.json"), 5000, 5000, [{"robot": [1, 0], "package": [1, 1], "goal": [4500, 4900]}])
    solvable(w("berlin-2000.json"), "Berlin_1_256.map", 2000)
    fleet500 = os.path.join(SHARED, "suites", "fleet", "Berlin_1_256_r500_p80_s818.json")
    forty = os.path.join(SHARED, "suites", "fleet", "random-32-32-10_r40_p80_s800.json")
    cases = [
        ("fleet, 500 robots", fleet500, 0.001, ["--solver", "fleet"]),
        ("fleet, 2000 robots", w("berlin-2000.json"), 0.001, ["--solver", "fleet"]),
        ("fleet, 5000x5000", w("grid-5000.json"), 0.5, ["--solver", "fleet"]),
        ("exact, 2000x2000", w("grid-2000.json"), 0.000001, []),
        ("exact, 5000x5000", w("grid-5000.json"), 0.000001, []),
        ("exact, 40 robots, T=1", forty, 1, ["--budget", "100000000"]),
        ("exact, 40 robots, T=3", forty, 3, ["--budget", "100000000"]),
        ("exact, 40 robots, T=10", forty, 10, ["--budget", "100000000"]),
        ("fleet, 500 robots, --stats", fleet500, 1, ["--solver", "fleet", "--improve", "--stats", w("stats.csv")]),
        ("exact, 40 robots, 256 MiB", forty, 60, ["--budget", "100000000", "--memory-limit", "256"]),
        ("exact, 40 robots, 1024 MiB", forty, 60, ["--budget", "100000000", "--memory-limit", "1024"]),
    ]
    if args.big:
        solvable(w("orz900d-10000.json"), "orz900d.map", 10000)
        cases.append(("fleet, 10000 robots, orz900d", w("orz900d-10000.json"), 60, ["--solver", "fleet"]))

    print("| case | T s | read s | answer out s | process ended s | due by s | held | peak MiB | exit | last line |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for name, problem, limit, extra in cases:
        reading = read_seconds(args.solve, problem)
        out, ended, mib, status, line = run(args.solve, problem, ["--time-limit", str(limit)] + extra)
        due = reading + limit * 1.05 + 0.05
        memory = next((int(extra[i + 1]) for i, a in enumerate(extra) if a == "--memory-limit"), None)
        held = out <= due and (memory is None or status == 4 or mib <= memory * 1.05)
        print("| %s | %g | %.2f | %.2f | %.2f | %.2f | %s | %.0f | %d | %s |"
              % (name, limit, reading, out, ended, due, "yes" if held else "NO", mib, status, line[0][:60]))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
