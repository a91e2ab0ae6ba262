#!/usr/bin/env python3
"""How the fleet solver scales with robots: for each map and robot count,
problems solvable by construction (gen_solvable.py --package-fraction 0.8
--max-dist 30, one per seed, kept in --work and reused), each solved by
`pushplan-solve --solver fleet --time-limit T`, each plan checked by
pushplan-check, and one markdown row per map and robot count: how many were
planned, seconds to the plan, peak memory, memory per robot, and the sum of
costs over the lower bound.

The seconds and the memory are the plain run's (the process's wall time and
peak resident memory), so they are the plan's alone; a planned problem is then
solved once more with --stats for the statistics row's lower bound, whose
searches after the plan would otherwise count in both. Generation takes
minutes for the largest problems; a problem already in --work is never made
again.

  bench/fleet_scale.py --maps Berlin_1_256,den520d --robots 1000,2000 --seeds 1,2
"""

import argparse
import csv
import os
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SHARED = ROOT.parent / "shared"
DEFAULT_MAPS = "Berlin_1_256,den520d,lak303d,warehouse-10-20-10-2-2"
DEFAULT_ROBOTS = "500,1000,2000,4000,8000"


def numbers(text):
    return [int(part) for part in text.split(",") if part]


def free_cells(map_path):
    lines = map_path.read_text().splitlines()
    start = next(i for i, line in enumerate(lines) if line.strip() == "map") + 1
    return sum(1 for line in lines[start:] for c in line if c in ".GSE")


def problem_file(args, map_name, robots, seed):
    """The cached problem, generated first when missing; None when the generator fails."""
    path = args.work / f"{map_name}_{robots}_s{seed}.json"
    if path.exists():
        return path
    handle, temporary = tempfile.mkstemp(prefix=f".{path.stem}.", suffix=".json", dir=args.work)
    os.close(handle)
    command = [sys.executable, str(args.generator), "--map", str(args.maps_dir / f"{map_name}.map"),
               "--robots", str(robots), "--package-fraction", "0.8", "--max-dist", "30",
               "--seed", str(seed), "-o", temporary]
    print(f"generating {path.name}", file=sys.stderr, flush=True)
    made = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        if made.returncode != 0:
            print(f"  generator failed: {made.stderr.strip().splitlines()[-1:]}", file=sys.stderr)
            return None
        # Another run may have made it meanwhile; a link never replaces a file.
        try:
            os.link(temporary, path)
        except FileExistsError:
            pass
        return path
    finally:
        os.unlink(temporary)


def timed_run(command):
    """Runs a command; its exit status, wall seconds and peak resident memory (MiB)."""
    started = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        _, status, usage = os.wait4(child.pid, 0)
    except BaseException:
        child.kill()
        child.wait()
        raise
    child.returncode = os.waitstatus_to_exitcode(status)
    return child.returncode, time.monotonic() - started, usage.ru_maxrss / 1024


def solve(args, problem):
    """The run's figures (a dict): the plain run's seconds and memory, the
    statistics row of a second run with --stats, and `valid` from the checker."""
    with tempfile.TemporaryDirectory() as scratch:
        answer = Path(scratch) / "answer.json"
        stats = Path(scratch) / f"{problem.stem}.csv"
        command = [str(args.bin), "-i", str(problem), "--solver", "fleet", "--time-limit", str(args.time_limit),
                   "--quiet"]
        status, seconds, memory = timed_run(command + ["-o", str(answer)])
        row = {"exit": status, "plan_seconds": round(seconds, 3), "plan_peak_mib": round(memory, 1),
               "outcome": "plan" if status == 0 else "no plan", "valid": None}
        if status != 0:
            return row
        check = subprocess.run([str(args.check), str(problem), str(answer)], capture_output=True, text=True)
        row["valid"] = check.returncode == 0
        if check.returncode != 0:
            print(f"  INVALID {problem.name}: {check.stdout.strip()} {check.stderr.strip()}", file=sys.stderr)
        cost = re.search(r"sum of costs (\d+)", check.stdout)
        row["sum_of_costs"] = cost.group(1) if cost else ""
        # The second run's plan may differ under a time limit; only its bounds are taken.
        subprocess.run(command + ["-o", str(Path(scratch) / "again.json"), "--stats", str(stats)], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=args.time_limit * 3 + 120)
        if stats.exists():
            with stats.open() as table:
                figures = next(csv.DictReader(table))
            row.update({key: figures[key] for key in ("lower_bound", "lower_bound_pairs")})
        return row


def spread(values, form):
    if not values:
        return ""
    low, high = min(values), max(values)
    return form.format(low) if form.format(low) == form.format(high) else f"{form.format(low)}-{form.format(high)}"


def table_row(map_name, robots, rows):
    planned = [row for row in rows if row.get("outcome") == "plan" and row.get("valid")]
    seconds = [float(row["plan_seconds"]) for row in planned]
    memory = [float(row["plan_peak_mib"]) for row in rows]
    ratios = [int(row["sum_of_costs"]) / int(row["lower_bound"]) for row in planned
              if row.get("lower_bound") and int(row["lower_bound"]) > 0]
    per_robot = [m * 1024 / robots for m in memory]
    return (f"| {map_name} | {robots:,} | {len(planned)} of {len(rows)} | {spread(seconds, '{:.1f}')} | "
            f"{spread(memory, '{:.0f}')} | {spread(per_robot, '{:.0f}')} | {spread(ratios, '{:.2f}')} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--maps", default=DEFAULT_MAPS, help=f"comma-separated map names (default {DEFAULT_MAPS})")
    parser.add_argument("--robots", default=DEFAULT_ROBOTS, help=f"comma-separated robot counts (default {DEFAULT_ROBOTS})")
    parser.add_argument("--seeds", default="1,2", help="comma-separated generator seeds (default 1,2)")
    parser.add_argument("--work", type=Path, default=None,
                        help="folder of the generated problems, reused between runs (default /work/scale when it "
                             "exists, else a temporary folder)")
    parser.add_argument("--bin", type=Path, default=ROOT / "build" / "release" / "pushplan-solve")
    parser.add_argument("--check", type=Path, default=ROOT / "build" / "release" / "pushplan-check")
    parser.add_argument("--time-limit", type=float, default=60)
    parser.add_argument("--maps-dir", type=Path, default=SHARED / "bench" / "maps")
    parser.add_argument("--generator", type=Path, default=SHARED / "bench" / "tools" / "gen_solvable.py")
    parser.add_argument("--csv", type=Path, help="also write every run's row here")
    args = parser.parse_args()
    if args.work is None:
        default = Path("/work/scale")
        args.work = default if default.is_dir() and os.access(default, os.W_OK) else Path(tempfile.mkdtemp())
    args.work.mkdir(parents=True, exist_ok=True)

    print("| map | robots | planned | s to plan | peak MiB | KB a robot | sum of costs / lower bound |")
    print("|---|---|---|---|---|---|---|", flush=True)
    every = []
    for map_name in args.maps.split(","):
        room = free_cells(args.maps_dir / f"{map_name}.map")
        for robots in numbers(args.robots):
            # Every robot and every package needs a cell of its own.
            if robots * 1.8 > room:
                continue
            rows = []
            for seed in numbers(args.seeds):
                problem = problem_file(args, map_name, robots, seed)
                if problem is None:
                    continue
                row = solve(args, problem)
                row.update({"map": map_name, "seed": seed})
                print(f"  {problem.name}: {row.get('outcome')} in {row.get('plan_seconds')} s, "
                      f"{row.get('plan_peak_mib')} MiB, valid {row['valid']}", file=sys.stderr, flush=True)
                rows.append(row)
                every.append(row)
            if rows:
                print(table_row(map_name, robots, rows), flush=True)
    if args.csv and every:
        keys = sorted({key for row in every for key in row})
        with args.csv.open("w", newline="") as out:
            writer = csv.DictWriter(out, fieldnames=keys)
            writer.writeheader()
            writer.writerows(every)
    return 1 if any(row["valid"] is False for row in every) else 0


if __name__ == "__main__":
    sys.exit(main())
