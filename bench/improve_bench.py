#!/usr/bin/env python3
"""The fleet solver's improvement over time against both lower bounds.

For every problem: one run for the first plan and the two bounds (pushplan-solve --solver fleet --stats,
no time limit, so that the bounds are always known), then one improving run of --seconds with
--progress-file, whose curve gives the best sum of costs at 10 s, 30 s and at its end. Every plan is
checked by pushplan-check. Prints a markdown table of sum of costs over each bound (simple / pairs), the
medians of the fleet suite, and how many curves still fall: a curve *falls* when its best at 30 s is below
its best at 10 s, and it is *at its bound* when its best at 10 s already equals the pairs' bound (that plan is
optimal, so nothing is left to fall). A problem without a plan at 10 s is compared from its first plan. The rows go to OUT/improve_bench.csv.

The first run does not depend on the improvement, so --first-cache DIR keeps its row and plan per problem
and seed and reuses them, to compare builds of the improvement alone.

usage: improve_bench.py --bin-dir BUILD [--suite ../shared/bench/suites/fleet] [--scale FILE ...]
                        [--seconds 60] [--seed 0] [--jobs 2] [--out DIR] [--first-cache DIR] [--filter TEXT]
"""
import argparse
import concurrent.futures
import csv
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = os.path.join(HERE, "..", "..", "shared")
SCALE = ["Berlin_1_256_1000_s1", "den520d_1000_s1", "warehouse-10-20-10-2-2_1000_s1", "lak303d_1000_s1"]
MARKS = (10.0, 30.0)
# A curve falls between these two marks, or is at its bound at the first.
FALL_FROM, FALL_TO = 10.0, 30.0


def stats_row(path):
    with open(path, newline="") as stats:
        rows = list(csv.DictReader(stats))
    return rows[-1]


def checked(bin_dir, problem, answer):
    run = subprocess.run([os.path.join(bin_dir, "pushplan-check"), problem, answer], capture_output=True, text=True)
    return run.returncode == 0


def best_at(curve, seconds):
    best = None
    for point in curve:
        if point[0] <= seconds:
            best = point[2]
    return best


def measure(bin_dir, problem, seconds, seed, out, first_cache):
    name = os.path.basename(problem)[:-len(".json")]
    solve = os.path.join(bin_dir, "pushplan-solve")
    work = tempfile.mkdtemp(prefix=name + ".", dir=out)
    first_dir = work
    if first_cache:
        first_dir = os.path.join(first_cache, f"{name}.seed{seed}")
        os.makedirs(first_dir, exist_ok=True)
    first_stats, first_answer = os.path.join(first_dir, "first.csv"), os.path.join(first_dir, "first.json")
    if not (os.path.exists(first_stats) and os.path.exists(first_answer)):
        subprocess.run([solve, "-i", problem, "--solver", "fleet", "--seed", str(seed), "--time-limit", "1e9",
                        "--stats", first_stats, "-o", first_answer, "--quiet"], check=False)
    first = stats_row(first_stats)
    row = {"instance": name, "robots": first["robots"], "lower_bound": first["lower_bound"],
           "lower_bound_pairs": first["lower_bound_pairs"], "first": first["sum_of_costs"],
           "first_seconds": first["wall_seconds"], "first_valid": checked(bin_dir, problem, first_answer)}
    stats, answer, progress = (os.path.join(work, f) for f in ("improved.csv", "improved.json", "curve.csv"))
    subprocess.run([solve, "-i", problem, "--solver", "fleet", "--improve", "--seed", str(seed), "--time-limit",
                    str(seconds), "--stats", stats, "-o", answer, "--progress-file", progress, "--quiet"], check=False)
    improved = stats_row(stats)
    curve = []
    if os.path.exists(progress):
        with open(progress, newline="") as points:
            curve = [(float(p["seconds"]), int(p["iteration"]), int(p["best_sum_of_costs"]))
                     for p in csv.DictReader(points)]
    for mark in MARKS:
        if mark < seconds:
            row[f"at_{int(mark)}"] = best_at(curve, mark)
    row[f"at_{int(seconds)}"] = improved["sum_of_costs"]
    row["neighbourhoods"] = improved["neighbourhoods"]
    row["accepted"] = improved["accepted"]
    row["best_seconds"] = improved["best_seconds"]
    row["valid"] = checked(bin_dir, problem, answer)
    start = best_at(curve, FALL_FROM)
    if start is None and curve:
        start = curve[0][2]
    end = best_at(curve, FALL_TO) if FALL_TO < seconds else int(improved["sum_of_costs"])
    bound = int(row["lower_bound_pairs"]) if row["lower_bound_pairs"] else None
    row["at_bound_10"] = start is not None and bound is not None and start <= bound
    row["falls"] = start is not None and end is not None and end < start
    return row


def ratio(cost, bound):
    if cost in (None, "") or bound in (None, "") or int(bound) == 0:
        return None
    return int(cost) / int(bound)


def text(value):
    return "-" if value is None else f"{value:.3f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--suite", default=os.path.join(SHARED, "bench", "suites", "fleet"))
    parser.add_argument("--scale", nargs="*", default=[os.path.join("/work/scale", n + ".json") for n in SCALE])
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--out", default=tempfile.gettempdir())
    parser.add_argument("--first-cache", default=None)
    parser.add_argument("--filter", default="", help="only the problems whose file name holds this text")
    args = parser.parse_args()
    problems = sorted(os.path.join(args.suite, f) for f in os.listdir(args.suite) if f.endswith(".json"))
    suite = set(problems)
    problems += [p for p in args.scale if os.path.exists(p)]
    problems = [p for p in problems if args.filter in os.path.basename(p)]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        rows = list(pool.map(lambda p: measure(args.bin_dir, p, args.seconds, args.seed, args.out,
                                               args.first_cache), problems))
    columns = ["first"] + [f"at_{int(m)}" for m in MARKS if m < args.seconds] + [f"at_{int(args.seconds)}"]
    with open(os.path.join(args.out, "improve_bench.csv"), "w", newline="") as table:
        writer = csv.DictWriter(table, fieldnames=list(rows[0].keys()))
        writer.writeheader()
        writer.writerows(rows)
    heads = ["first"] + [f"{c[3:]} s" for c in columns[1:]]
    print("| problem | robots | " + " | ".join(heads) + " | groups kept / tried | 10-30 s | checked |")
    print("|---|---|" + "---|" * len(heads) + "---|---|---|")
    for row in rows:
        cells = [f"{text(ratio(row[c], row['lower_bound']))} / {text(ratio(row[c], row['lower_bound_pairs']))}"
                 for c in columns]
        valid = "valid" if row["first_valid"] and row["valid"] else "INVALID"
        curve = "at bound" if row["at_bound_10"] else "falls" if row["falls"] else "flat"
        print(f"| {row['instance']} | {row['robots']} | " + " | ".join(cells) +
              f" | {row['accepted']} / {row['neighbourhoods']} | {curve} | {valid} |")
    suite_rows = [row for row, problem in zip(rows, problems) if problem in suite]
    medians = []
    for c in columns:
        pair = []
        for bound in ("lower_bound", "lower_bound_pairs"):
            values = [ratio(row[c], row[bound]) for row in suite_rows]
            values = [v for v in values if v is not None]
            pair.append(text(statistics.median(values)) if values else "-")
        medians.append(" / ".join(pair))
    print(f"| fleet suite, median of {len(suite_rows)} | | " + " | ".join(medians) + " | | | |")
    falls = sum(1 for row in rows if row["falls"])
    at_bound = sum(1 for row in rows if row["at_bound_10"])
    print(f"\nfalls between {FALL_FROM:g} s and {FALL_TO:g} s, or at its bound at {FALL_FROM:g} s: "
          f"{falls + at_bound} of {len(rows)} ({falls} fall, {at_bound} at the bound)")
    return 0 if all(row["first_valid"] and row["valid"] for row in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
