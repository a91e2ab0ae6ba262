#!/usr/bin/env python3
"""Lifelong benchmark: runs pushplan-run on the start kit's example problems (and any given with
--problem-file) with the one-step planner (pibt), the windowed planner and the baseline (every robot alone, waiting where it would collide), checks every
log with pushplan-check --lifelong, and prints one row per run: tasks finished, the step times
(median, 99th percentile, maximum) and the deliveries of the first and the last 1,000 steps after a
warm-up, which a warehouse that keeps delivering holds near each other.

usage: lifelong_bench.py BUILD_DIR [--steps N] [--step-time S] [--problems random,warehouse,maze]
                         [--planners pibt,window,baseline] [--problem-file NAME=PATH] [--keep DIR]
                         [--run-option=ARG ...]

Ends with a table of the planners side by side: per problem, each planner's tasks finished, its
deliveries in the first and last 1,000 steps and its step p99.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

PROBLEMS = {
    "maze": "maze.domain/maze-example_40.json",
    "random": "random.domain/random-example_400.json",
    "warehouse": "warehouse.domain/fulfill-example_2500.json",
}
WARM_UP = 200
SPAN = 1000


def deliveries(log, first, last):
    return sum(1 for e in log["events"] if e[1] in ("delivered", "visited") and first <= e[0] < last)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--steps", type=int, default=5000)
    parser.add_argument("--step-time", default="1")
    parser.add_argument("--problems", default="random,warehouse")
    parser.add_argument("--planners", default="pibt,baseline")
    parser.add_argument("--problem-file", action="append", default=[], help="NAME=PATH of another problem")
    parser.add_argument("--shared", default=os.path.join(here, "..", "..", "shared"))
    parser.add_argument("--keep", help="keep the logs in this folder")
    parser.add_argument("--run-option", action="append", default=[],
                        help="one more argument for every pushplan-run (repeat for several)")
    args = parser.parse_args()
    run = os.path.join(args.build, "pushplan-run")
    check = os.path.join(args.build, "pushplan-check")
    folder = args.keep or tempfile.mkdtemp(prefix="lifelong-bench-")
    os.makedirs(folder, exist_ok=True)
    print("problem,planner,robots,steps,finished,skipped,step_median_s,step_p99_s,step_max_s,"
          "first_1000,last_1000,check")
    extra = dict(item.split("=", 1) for item in args.problem_file)
    names = [name for name in args.problems.split(",") if name] + list(extra)
    planners = args.planners.split(",")
    finished = {}
    for name in names:
        problem = extra.get(name) or os.path.join(args.shared, "bench", "lifelong", PROBLEMS[name])
        for planner in planners:
            log_path = os.path.join(folder, f"{name}-{planner}.json")
            subprocess.run([run, problem, "--steps", str(args.steps), "--step-time", args.step_time,
                            "--planner", planner, "-o", log_path, "--quiet"] + args.run_option, check=True)
            verdict = subprocess.run([check, "--lifelong", problem, log_path], capture_output=True, text=True)
            with open(log_path) as f:
                log = json.load(f)
            figures = log["figures"]
            times = figures["step_seconds"]
            steps = figures["steps"]
            first = deliveries(log, WARM_UP, WARM_UP + SPAN) if steps >= WARM_UP + SPAN else ""
            last = deliveries(log, steps - SPAN, steps) if steps >= WARM_UP + 2 * SPAN else ""
            print(f"{name},{planner},{log['robots']},{steps},{figures['tasks_finished']},"
                  f"{figures['tasks_skipped']},{times['median']:.4f},{times['p99']:.4f},{times['max']:.4f},"
                  f"{first},{last},{verdict.stdout.split(':')[0].strip()}", flush=True)
            finished[name, planner] = (figures["tasks_finished"], first, last, times["p99"])
            if not args.keep:
                os.remove(log_path)
    # The planners side by side: tasks finished (first / last 1,000 steps) and step p99 of each.
    print()
    print("problem," + ",".join(planners))
    for name in names:
        cells = []
        for planner in planners:
            done, first, last, p99 = finished[name, planner]
            cells.append(f"{done} ({first}/{last}) p99 {p99:.3f}s")
        print(name + "," + ",".join(cells))
    return 0


if __name__ == "__main__":
    sys.exit(main())
