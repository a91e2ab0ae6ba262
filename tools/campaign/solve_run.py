"""One run of a campaign: one pushplan-solve process with its own limits, turned into the
project's statistics row. Standard library only and free of the campaign's other modules, so
that a Dask worker runs it without having this folder: the client ships it by value.
A run always gives a row: one the solver wrote, or one made here naming why there is none
(timeout, crash, error), never nothing."""

import csv
import ctypes
import json
import os
import signal
import subprocess
import tempfile
import time

STATS_COLUMNS = ("instance", "solver", "robots", "outcome", "reason", "wall_seconds", "peak_memory_mib",
                 "nodes", "expansions", "sum_of_costs", "sum_of_path_lengths", "makespan", "lower_bound",
                 "expected", "first_sum_of_costs", "best_seconds", "neighbourhoods", "accepted", "lower_bound_pairs")

_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # A worker that is killed takes its solver with it, so that the retry elsewhere is the only run.
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        prctl = libc.prctl
    except (OSError, AttributeError):
        return None
    return lambda: prctl(_PR_SET_PDEATHSIG, int(signal.SIGKILL), 0, 0, 0)


def _robots(problem_text):
    try:
        return str(len(json.loads(problem_text)["tasks"]))
    except (ValueError, KeyError, TypeError):
        return ""


def _made_row(order, problem_text, outcome, reason, wall):
    row = dict.fromkeys(STATS_COLUMNS, "")
    row.update(instance=order["instance"], solver=order["solver"], robots=_robots(problem_text), outcome=outcome,
               reason=reason, wall_seconds=f"{wall:.3f}")
    return row


def _solver_row(stats_path):
    try:
        with open(stats_path, newline="", encoding="utf-8") as stats:
            rows = list(csv.DictReader(stats))
    except OSError:
        return None
    # Taken by name, so that a pushplan-solve of another version, whose row has columns more or
    # fewer, still gives its row; a column it lacks stays empty.
    if len(rows) != 1 or not {"instance", "outcome"} <= rows[0].keys():
        return None
    return {column: rows[0].get(column) or "" for column in STATS_COLUMNS}


def _last_line(text):
    lines = [line for line in text.splitlines() if line.strip()]
    return lines[-1].strip() if lines else ""


def execute_run(order, on_start=None):
    """Runs order's problem through pushplan-solve and returns {"row": the statistics row as a dict of
    STATS_COLUMNS, "plan": the answer document's text when order["want_plan"], else None}.

    order: solve (the executable), instance (the problem's name), problem_text, solver, arguments (the
    solver's options), kill_after (seconds after which the process is killed, or None), want_plan.
    on_start(process), if given, is called once the process runs, so the caller can end it."""
    with tempfile.TemporaryDirectory(prefix="pushplan-run-") as scratch:
        problem_path = os.path.join(scratch, order["instance"] + ".json")
        with open(problem_path, "w", encoding="utf-8") as problem:
            problem.write(order["problem_text"])
        stats_path = os.path.join(scratch, "stats.csv")
        plan_path = os.path.join(scratch, "plan.json")
        command = [order["solve"], "-i", problem_path, "-o", plan_path, "--stats", stats_path, "--quiet",
                   "--solver", order["solver"], *order["arguments"]]
        started = time.monotonic()
        with open(os.path.join(scratch, "stderr"), "w+", encoding="utf-8", errors="replace") as errors:
            process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=errors, start_new_session=True, preexec_fn=_die_with_parent())
            if on_start is not None:
                on_start(process)
            killed = False
            try:
                status = process.wait(timeout=order["kill_after"])
            except subprocess.TimeoutExpired:
                process.kill()
                status = process.wait()
                killed = True
            wall = time.monotonic() - started
            errors.seek(0)
            message = _last_line(errors.read())

        row = None if killed else _solver_row(stats_path)
        if row is None:
            if killed:
                row = _made_row(order, order["problem_text"], "timeout", f"killed after {order['kill_after']:g} s",
                                wall)
            elif status < 0:
                row = _made_row(order, order["problem_text"], "crash", "ended by " + signal.Signals(-status).name,
                                wall)
            else:
                row = _made_row(order, order["problem_text"], "error",
                                message or f"pushplan-solve exited with status {status}", wall)
        plan = None
        if order["want_plan"] and row["outcome"] in ("plan", "no plan"):
            try:
                with open(plan_path, encoding="utf-8") as answer:
                    plan = answer.read()
            except OSError:
                plan = None
        return {"row": row, "plan": plan}

