"""A campaign's results folder: runs.txt (the keys of the runs it holds), rows/ID.csv (one
statistics row per run, with the run's id and axes), plans/ID.json (the answers, where asked),
problems/ (the generated problems) and results.csv (every row in the order of the ids).
Every file is written whole to a hidden file beside it and renamed into place, so a run that
is stopped at any point leaves either its whole row or none, and a row's presence is what
marks its run done."""

import csv
import os
import re
import secrets
import socket

from solve_run import STATS_COLUMNS

RUN_COLUMNS = ("run", "set", "map", "scenario", "config", "seed", "time_limit", "memory_limit", "repetition")
COLUMNS = RUN_COLUMNS + STATS_COLUMNS

_ROW_FILE = re.compile(r"^([0-9]+)\.csv$")


class ResultsError(Exception):
    pass


def _field(text):
    # As the project's row quotes: only a field with a comma, a quote or a line break.
    if any(c in text for c in ',"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def csv_line(values):
    return ",".join(_field(value) for value in values) + "\n"


def write_whole(path, text):
    folder, name = os.path.split(path)
    # Unique across the machines that share the folder, since two may write one generated problem.
    temporary = os.path.join(folder, f".{name}.{socket.gethostname()}.{os.getpid()}.{secrets.token_hex(4)}.tmp")
    with open(temporary, "w", encoding="utf-8", newline="") as out:
        out.write(text)
        out.flush()
        os.fsync(out.fileno())
    os.replace(temporary, path)


def run_axes(run):
    return {"run": str(run.id), "set": run.instance.set, "map": run.instance.map, "scenario": run.instance.scenario,
            "config": run.config, "seed": run.seed, "time_limit": run.time_limit, "memory_limit": run.memory_limit,
            "repetition": str(run.repetition)}


def open_folder(results, keys):
    """Makes the folder for the runs of keys, or checks that it holds these same runs."""
    for sub in ("rows", "plans", "problems"):
        os.makedirs(os.path.join(results, sub), exist_ok=True)
    listed = os.path.join(results, "runs.txt")
    text = "".join(key + "\n" for key in keys)
    try:
        with open(listed, encoding="utf-8", newline="") as source:
            held = source.read()
    except FileNotFoundError:
        write_whole(listed, text)
        return
    if held != text:
        raise ResultsError(f"{results} holds the results of other runs (its runs.txt differs from this "
                           "campaign's runs); give another --results folder")


def row_path(results, run_id):
    return os.path.join(results, "rows", f"{run_id:06d}.csv")


def done_ids(results):
    try:
        names = os.listdir(os.path.join(results, "rows"))
    except FileNotFoundError:
        return set()
    return {int(match.group(1)) for match in map(_ROW_FILE.match, names) if match}


def write_run(results, run, stats_row, plan):
    """The run's plan first and then its row, so that a run with a row has its plan too."""
    if plan is not None:
        write_whole(os.path.join(results, "plans", f"{run.id}.json"), plan)
    row = dict(run_axes(run), **{column: stats_row.get(column, "") for column in STATS_COLUMNS})
    write_whole(row_path(results, run.id), csv_line(COLUMNS) + csv_line(row[c] for c in COLUMNS))


def read_rows(results):
    """Every row of the folder, by id: rows/ when it is there, else results.csv."""
    rows = []
    rows_folder = os.path.join(results, "rows")
    if os.path.isdir(rows_folder):
        for run_id in sorted(done_ids(results)):
            with open(row_path(results, run_id), encoding="utf-8", newline="") as source:
                rows += list(csv.DictReader(source))
    else:
        try:
            with open(os.path.join(results, "results.csv"), encoding="utf-8", newline="") as source:
                rows = list(csv.DictReader(source))
        except FileNotFoundError:
            raise ResultsError(f"{results} holds no results (neither rows/ nor results.csv)") from None
    return rows


def merge(results):
    """Writes results.csv from the rows written so far; returns their ids."""
    rows = read_rows(results)
    write_whole(os.path.join(results, "results.csv"),
                csv_line(COLUMNS) + "".join(csv_line(row[c] for c in COLUMNS) for row in rows))
    return [int(row["run"]) for row in rows]


def remove_leftovers(results):
    """Hidden files of writes that were cut short, which no reader takes for results."""
    for sub in ("", "rows", "plans", "problems"):
        folder = os.path.join(results, sub)
        for name in os.listdir(folder) if os.path.isdir(folder) else ():
            if name.startswith(".") and name.endswith(".tmp"):
                try:
                    os.remove(os.path.join(folder, name))
                except FileNotFoundError:
                    pass
