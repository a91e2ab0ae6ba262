"""The Slurm engine writes, and never submits, a job array with one index a run still to do
(`pushplan-campaign run-one CAMPAIGN --id N`), a merge job that gathers the rows once the array
has ended, and submit.sh, which submits the two in that order. Slurm need not be installed."""

import math
import os
import shlex

from results import write_whole

# Beyond a run's own kill time: making its problem, starting the interpreter.
TASK_MARGIN_SECONDS = 120
# Beyond pushplan-solve's memory limit: the interpreter that runs it.
TASK_MEMORY_MARGIN_MIB = 256


def array_ranges(ids):
    """0-3,7,9-12 for 0,1,2,3,7,9,10,11,12."""
    ranges = []
    for run_id in sorted(ids):
        if ranges and ranges[-1][1] == run_id - 1:
            ranges[-1][1] = run_id
        else:
            ranges.append([run_id, run_id])
    return ",".join(str(a) if a == b else f"{a}-{b}" for a, b in ranges)


def _minutes(seconds):
    return max(1, math.ceil(seconds / 60))


def write_scripts(campaign, results, runs, launcher, solve, extra_options):
    """Writes campaign.sbatch, merge.sbatch and submit.sh into results; returns their paths."""
    results = os.path.abspath(results)
    command = [launcher, "run-one", campaign.path, "--id", "$SLURM_ARRAY_TASK_ID", "--results", results,
               "--solve", solve]
    quoted = " ".join('"$SLURM_ARRAY_TASK_ID"' if part.startswith("$") else shlex.quote(part) for part in command)
    logs = os.path.join(results, "slurm")
    os.makedirs(logs, exist_ok=True)
    header = ["#!/bin/bash", f"#SBATCH --job-name={shlex.quote('pushplan-' + campaign.name)}",
              f"#SBATCH --array={array_ranges(run.id for run in runs)}", "#SBATCH --ntasks=1",
              "#SBATCH --cpus-per-task=1", f"#SBATCH --output={logs}/%A_%a.out"]
    kills = [run.kill_after for run in runs]
    if kills and None not in kills:
        header.append(f"#SBATCH --time={_minutes(max(kills) + TASK_MARGIN_SECONDS)}")
    memories = [run.memory_limit for run in runs]
    if memories and "" not in memories:
        header.append(f"#SBATCH --mem={max(int(m) for m in memories) + TASK_MEMORY_MARGIN_MIB}M")
    header += [f"#SBATCH {option}" for option in extra_options]
    array = "\n".join(header + ["# One run of the campaign a task; a run already written is skipped.",
                                "exec " + quoted]) + "\n"
    merge = "\n".join(["#!/bin/bash", f"#SBATCH --job-name={shlex.quote('pushplan-' + campaign.name + '-merge')}",
                       "#SBATCH --ntasks=1", f"#SBATCH --output={logs}/merge-%j.out"]
                      + [f"#SBATCH {option}" for option in extra_options]
                      + ["# Gathers the rows into results.csv and names every run that has none.",
                         "exec " + " ".join(shlex.quote(part) for part in
                                            [launcher, "merge", campaign.path, "--results", results])]) + "\n"
    submit = "\n".join(["#!/bin/sh", "# Submits the job array, then the merge to start once the array has ended.",
                        "set -e", f"array=$(sbatch --parsable {shlex.quote(os.path.join(results, 'campaign.sbatch'))})",
                        'sbatch --dependency="afterany:${array%%;*}" '
                        + shlex.quote(os.path.join(results, "merge.sbatch"))]) + "\n"
    paths = []
    for name, text in (("campaign.sbatch", array), ("merge.sbatch", merge), ("submit.sh", submit)):
        path = os.path.join(results, name)
        write_whole(path, text)
        os.chmod(path, 0o755)
        paths.append(path)
    return paths
