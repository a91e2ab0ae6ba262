#!/usr/bin/env python3
"""The optimal solver on the bench suites, every plan checked by the bench's own validator.

For every instance of the small, medium, large and stress suites with at most 20 robots that
the fleet solver plans: the optimal solver's answer within the time limit (the optimum with its
proof, or a proof of no plan), beside the fleet's cost. For the fleet suite: the optimal solver
with --suboptimality (1.1 by default). Prints one row per instance and a summary; --csv keeps the rows.

  bench/optimal_bench.py --bin build/release/pushplan-solve [--time-limit 60] [--suboptimality 1.1]
                         [--suites small,medium,large,stress,fleet] [--csv FILE] [--jobs N]

--jobs N runs N instances at once (1 by default); the rows keep the suites' order.
"""
import argparse
import concurrent.futures
import csv
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = os.path.normpath(os.path.join(HERE, "..", "..", "shared", "bench"))


def stats_row(binary, problem, arguments, time_limit):
    """Runs pushplan-solve on `problem`; returns its statistics row and the answer's file."""
    with tempfile.NamedTemporaryFile(suffix=".csv", delete=False) as stats:
        stats_path = stats.name
    answer_path = stats_path[:-4] + ".answer.json"
    os.unlink(stats_path)
    command = [binary, "-i", problem, "-o", answer_path, "--stats", stats_path, "--quiet",
               "--time-limit", str(time_limit)] + arguments
    try:
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=time_limit + 60)
    except subprocess.TimeoutExpired:
        return {"outcome": "timeout"}, answer_path
    try:
        with open(stats_path) as handle:
            rows = list(csv.DictReader(handle))
        os.unlink(stats_path)
    except OSError:
        return {"outcome": "crash"}, answer_path
    return (rows[-1] if rows else {"outcome": "crash"}), answer_path


def validated(problem, answer_path):
    """The bench validator's verdict on the answer: valid, no plan, or the violation."""
    if not os.path.exists(answer_path):
        return "no answer"
    done = subprocess.run([sys.executable, os.path.join(SHARED, "tools", "validate_plan.py"), problem, answer_path],
                          capture_output=True, text=True)
    os.unlink(answer_path)
    return {0: "valid", 3: "no plan"}.get(done.returncode, "INVALID: " + done.stdout.strip()[:80])


def robots_of(problem):
    with open(problem) as handle:
        return len(json.load(handle)["tasks"])


def run_instance(options, suite, problem):
    """One instance's row, or None when it is not benchmarked (too many robots, or no fleet plan)."""
    name = os.path.basename(problem)
    robots = robots_of(problem)
    row = {"suite": suite, "instance": name[:-5], "robots": robots}
    if suite == "fleet":
        found, answer = stats_row(options.bin, problem, ["--solver", "optimal", "--suboptimality",
                                                         options.suboptimality], options.time_limit)
        row.update(mode="W=" + options.suboptimality)
    else:
        if robots > options.most_robots:
            return None
        fleet, fleet_answer = stats_row(options.bin, problem, ["--solver", "fleet"], options.fleet_time_limit)
        fleet_verdict = validated(problem, fleet_answer)
        if fleet.get("outcome") != "plan" or fleet_verdict != "valid":
            return None
        row["fleet_cost"] = fleet.get("sum_of_costs", "")
        found, answer = stats_row(options.bin, problem, ["--solver", "optimal"], options.time_limit)
        row.update(mode="optimal")
    row.update(outcome=found.get("outcome", ""), cost=found.get("sum_of_costs", ""),
               lower_bound=found.get("lower_bound", ""), seconds=found.get("wall_seconds", ""),
               memory_mib=found.get("peak_memory_mib", ""), nodes=found.get("nodes", ""),
               verdict=validated(problem, answer), reason=found.get("reason", ""))
    if row.get("fleet_cost") and row["cost"] and row["cost"] == row["lower_bound"]:
        row["fleet_over_optimum"] = "%.3f" % (float(row["fleet_cost"]) / max(1.0, float(row["cost"])))
    return row


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", required=True, help="pushplan-solve")
    parser.add_argument("--time-limit", type=float, default=60)
    parser.add_argument("--fleet-time-limit", type=float, default=9.5)
    parser.add_argument("--suboptimality", default="1.1")
    parser.add_argument("--suites", default="small,medium,large,stress,fleet")
    parser.add_argument("--most-robots", type=int, default=20)
    parser.add_argument("--csv", help="write every row here")
    parser.add_argument("--jobs", type=int, default=1, help="instances run at once")
    options = parser.parse_args()
    instances = []
    for suite in options.suites.split(","):
        folder = os.path.join(SHARED, "suites", suite)
        for name in sorted(os.listdir(folder)):
            if name.endswith(".json"):
                instances.append((suite, os.path.join(folder, name)))
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        futures = [pool.submit(run_instance, options, suite, problem) for suite, problem in instances]
        rows = []
        for future in futures:
            row = future.result()
            if row is None:
                continue
            rows.append(row)
            print(" ".join("%s=%s" % (key, value) for key, value in row.items()), flush=True)
    columns = ["suite", "instance", "robots", "mode", "outcome", "cost", "lower_bound", "fleet_cost",
               "fleet_over_optimum", "seconds", "memory_mib", "nodes", "verdict", "reason"]
    if options.csv:
        with open(options.csv, "w", newline="") as handle:
            writer = csv.DictWriter(handle, fieldnames=columns, extrasaction="ignore")
            writer.writeheader()
            writer.writerows(rows)
    print()
    print("| suite | instances | plans | proven optimal | proven impossible | invalid |")
    print("|---|---|---|---|---|---|")
    for suite in options.suites.split(","):
        mine = [row for row in rows if row["suite"] == suite]
        if not mine:
            continue
        plans = [row for row in mine if row["outcome"] == "plan"]
        optimal = [row for row in plans if row["cost"] and row["cost"] == row["lower_bound"]]
        impossible = [row for row in mine if "impossible" in row.get("reason", "")]
        invalid = [row for row in mine if row["verdict"].startswith("INVALID")]
        print("| %s | %d | %d | %d | %d | %d |" % (suite, len(mine), len(plans), len(optimal), len(impossible),
                                                  len(invalid)))


if __name__ == "__main__":
    main()
