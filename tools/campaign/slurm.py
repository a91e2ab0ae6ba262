"""The Slurm engine writes, and never submits, a job array with one index a run still to do
(`pushplan-campaign run-one CAMPAIGN --id N`), a merge job that gathers the rows once the array
has ended, and submit.sh, which submits the two in that order. Slurm need not be installed.
Runs beyond what one array may index are split into several arrays, each with its own id offset."""

import glob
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


# Slurm's own default: an array task's index is at most MaxArraySize - 1.
DEFAULT_MAX_ARRAY_SIZE = 1001


def array_chunks(ids, max_array_size):
    """Splits the sorted ids into (offset, ids) so that each id - offset is a valid array index;
    the first chunk keeps offset 0 while it fits, so a campaign of one array indexes by run id."""
    chunks = []
    for run_id in sorted(ids):
        if chunks and run_id - chunks[-1][0] < max_array_size:
            chunks[-1][1].append(run_id)
        else:
            offset = 0 if not chunks and run_id < max_array_size else run_id
            chunks.append((offset, [run_id]))
    return chunks


def _minutes(seconds):
    return max(1, math.ceil(seconds / 60))


def _array_script(campaign, results, runs, offset, launcher, solve, extra_options, logs):
    task_id = '"$SLURM_ARRAY_TASK_ID"' if offset == 0 else f'"$(({offset} + SLURM_ARRAY_TASK_ID))"'
    command = [launcher, "run-one", campaign.path, "--id", None, "--results", results, "--solve", solve]
    quoted = " ".join(task_id if part is None else shlex.quote(part) for part in command)
    header = ["#!/bin/bash", f"#SBATCH --job-name={shlex.quote('pushplan-' + campaign.name)}",
              f"#SBATCH --array={array_ranges(run.id - offset for run in runs)}", "#SBATCH --ntasks=1",
              "#SBATCH --cpus-per-task=1", f"#SBATCH --output={logs}/%A_%a.out"]
    kills = [run.kill_after for run in runs]
    if kills and None not in kills:
        header.append(f"#SBATCH --time={_minutes(max(kills) + TASK_MARGIN_SECONDS)}")
    memories = [run.memory_limit for run in runs]
    if memories and "" not in memories:
        header.append(f"#SBATCH --mem={max(int(m) for m in memories) + TASK_MEMORY_MARGIN_MIB}M")
    header += [f"#SBATCH {option}" for option in extra_options]
    comment = "# One run of the campaign a task; a run already written is skipped."
    if offset:
        comment += f" The run's id is the task's index plus {offset}."
    return "\n".join(header + [comment, "exec " + quoted]) + "\n"


def write_scripts(campaign, results, runs, launcher, solve, extra_options, max_array_size=DEFAULT_MAX_ARRAY_SIZE):
    """Writes campaign.sbatch (or campaign-1.sbatch, campaign-2.sbatch, ... when the runs need more
    than one array), merge.sbatch and submit.sh into results; returns their paths."""
    results = os.path.abspath(results)
    logs = os.path.join(results, "slurm")
    os.makedirs(logs, exist_ok=True)
    by_id = {run.id: run for run in runs}
    chunks = array_chunks(by_id, max_array_size)
    names = ["campaign.sbatch"] if len(chunks) == 1 else [f"campaign-{k}.sbatch" for k in range(1, len(chunks) + 1)]
    # Scripts of an earlier, larger split would be submitted by nobody but could mislead.
    for stale in glob.glob(os.path.join(results, "campaign*.sbatch")):
        if os.path.basename(stale) not in names:
            os.remove(stale)
    scripts = [(name, _array_script(campaign, results, [by_id[i] for i in ids], offset, launcher, solve,
                                    extra_options, logs)) for name, (offset, ids) in zip(names, chunks)]
    merge = "\n".join(["#!/bin/bash", f"#SBATCH --job-name={shlex.quote('pushplan-' + campaign.name + '-merge')}",
                       "#SBATCH --ntasks=1", f"#SBATCH --output={logs}/merge-%j.out"]
                      + [f"#SBATCH {option}" for option in extra_options]
                      + ["# Gathers the rows into results.csv and names every run that has none.",
                         "exec " + " ".join(shlex.quote(part) for part in
                                            [launcher, "merge", campaign.path, "--results", results])]) + "\n"
    submit = ["#!/bin/sh", "# Submits the job arrays, then the merge to start once every array has ended.", "set -e"]
    waits = []
    for k, name in enumerate(names, start=1):
        submit.append(f"array{k}=$(sbatch --parsable {shlex.quote(os.path.join(results, name))})")
        waits.append(f"${{array{k}%%;*}}")
    submit.append(f'sbatch --dependency="afterany:{":".join(waits)}" ' + shlex.quote(os.path.join(results, "merge.sbatch")))
    paths = []
    for name, text in scripts + [("merge.sbatch", merge), ("submit.sh", "\n".join(submit) + "\n")]:
        path = os.path.join(results, name)
        write_whole(path, text)
        os.chmod(path, 0o755)
        paths.append(path)
    return paths
