#!/usr/bin/env python3
"""The fleet solver's improvement over time against both lower bounds.

For every problem: one run for the first plan and the two bounds (pushplan-solve --solver fleet --stats,
no time limit, so that the bounds are always known), then one improving run of --seconds with
--progress-file, whose curve gives the best sum of costs at 10 s, 30 s and at its end. Every plan is
checked by pushplan-check. Prints a markdown table of sum of costs over each bound (simple / pairs), and
the medians of the fleet suite; the rows go to OUT/improve_bench.csv.

usage: improve_bench.py --bin-dir BUILD [--suite ../shared/bench/suites/fleet] [--scale FILE ...]
                        [--seconds 60] [--seed 0] [--jobs 2] [--out DIR]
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


def measure(bin_dir, problem, seconds, seed, out):
    name = os.path.basename(problem)[:-len(".json")]
    solve = os.path.join(bin_dir, "pushplan-solve")
    work = tempfile.mkdtemp(prefix=name + ".", dir=out)
    first_stats, first_answer = os.path.join(work, "first.csv"), os.path.join(work, "first.json")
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
    args = parser.parse_args()
    problems = sorted(os.path.join(args.suite, f) for f in os.listdir(args.suite) if f.endswith(".json"))
    suite = set(problems)
    problems += [p for p in args.scale if os.path.exists(p)]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        rows = list(pool.map(lambda p: measure(args.bin_dir, p, args.seconds, args.seed, args.out), problems))
    columns = ["first"] + [f"at_{int(m)}" for m in MARKS if m < args.seconds] + [f"at_{int(args.seconds)}"]
    with open(os.path.join(args.out, "improve_bench.csv"), "w", newline="") as table:
        writer = csv.DictWriter(table, fieldnames=list(rows[0].keys()))
        writer.writeheader()
        writer.writerows(rows)
    heads = ["first"] + [f"{c[3:]} s" for c in columns[1:]]
    print("| problem | robots | " + " | ".join(heads) + " | groups kept / tried | checked |")
    print("|---|---|" + "---|" * len(heads) + "---|---|")
    for row in rows:
        cells = [f"{text(ratio(row[c], row['lower_bound']))} / {text(ratio(row[c], row['lower_bound_pairs']))}"
                 for c in columns]
        valid = "valid" if row["first_valid"] and row["valid"] else "INVALID"
        print(f"| {row['instance']} | {row['robots']} | " + " | ".join(cells) +
              f" | {row['accepted']} / {row['neighbourhoods']} | {valid} |")
    suite_rows = [row for row, problem in zip(rows, problems) if problem in suite]
    medians = []
    for c in columns:
        pair = []
        for bound in ("lower_bound", "lower_bound_pairs"):
            values = [ratio(row[c], row[bound]) for row in suite_rows]
            values = [v for v in values if v is not None]
            pair.append(text(statistics.median(values)) if values else "-")
        medians.append(" / ".join(pair))
    print(f"| fleet suite, median of {len(suite_rows)} | | " + " | ".join(medians) + " | | |")
    return 0 if all(row["first_valid"] and row["valid"] for row in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
