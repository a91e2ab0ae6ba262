#!/usr/bin/env python3
"""Whether two builds of the fleet solver make the same plans, byte for byte.

Each problem is planned by both builds with a fixed budget of orders and no time limit, so that the answer
depends on the code alone and not on the machine's speed: the shared fleet suite with --budget 50 and the
cached large problems (--scale, from bench/fleet_scale.py's --work directory) with --budget 1, seed 3 for
all. Prints one line per problem, `same` or `DIFFERENT`, then the count of each; exits 1 when any differs.
A change meant to be exact (a faster look-up, a search that goes on instead of starting again) must show
no difference; a change meant to plan differently is measured with bench/fleet_scale.py instead.

usage: same_plans.py --base OLD/pushplan-solve --new NEW/pushplan-solve [--scale-dir /work/scale]
                     [--scale NAME ...] [--jobs 3]
"""
import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SUITE = os.path.join(HERE, "..", "..", "shared", "bench", "suites", "fleet")
SCALE = ["warehouse-10-20-10-2-2_750_s1", "warehouse-10-20-10-2-2_1000_s1", "den520d_2000_s1",
         "Berlin_1_256_2000_s1", "lak303d_1000_s1", "Berlin_1_256_4000_s1", "den520d_4000_s1"]


def answer(binary, problem, budget, out):
    command = [binary, "--solver", "fleet", "-i", problem, "-o", out, "--budget", str(budget),
               "--time-limit", "1e9", "--seed", "3", "--quiet"]
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        with open(out, "rb") as document:
            return document.read()
    except FileNotFoundError:
        return None


def compare(args, scratch, problem, budget):
    name = os.path.splitext(os.path.basename(problem))[0]
    base = answer(args.base, problem, budget, os.path.join(scratch, name + ".base.json"))
    new = answer(args.new, problem, budget, os.path.join(scratch, name + ".new.json"))
    return name, base is not None and base == new


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--base", required=True)
    parser.add_argument("--new", required=True)
    parser.add_argument("--scale-dir", default="/work/scale")
    parser.add_argument("--scale", nargs="*", default=SCALE)
    parser.add_argument("--jobs", type=int, default=3)
    args = parser.parse_args()
    problems = [(os.path.join(SUITE, name), 50) for name in sorted(os.listdir(SUITE)) if name.endswith(".json")]
    problems += [(os.path.join(args.scale_dir, name + ".json"), 1) for name in args.scale]
    different = 0
    with tempfile.TemporaryDirectory() as scratch, concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for name, same in pool.map(lambda job: compare(args, scratch, *job), problems):
            print(("same " if same else "DIFFERENT ") + name, flush=True)
            different += not same
    print(f"{len(problems) - different} same, {different} different")
    return 1 if different else 0


if __name__ == "__main__":
    sys.exit(main())
