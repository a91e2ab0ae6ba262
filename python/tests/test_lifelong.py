"""The lifelong step function driven from Python: a few steps of a small warehouse, their log checked
by pushplan-check --lifelong against the same problem in the competition's files."""
import json
import os
import pathlib
import subprocess

import pytest

import pushplan

SOURCE = pathlib.Path(os.environ.get("PUSHPLAN_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
PUSHPLAN = pathlib.Path(os.environ.get("PUSHPLAN_BIN", SOURCE / "build" / "release" / "pushplan"))
CHECK = PUSHPLAN.parent / "pushplan-check"

ROWS = ["........", "........", "...@@...", "........", "........"]
STARTS = [(0, 0), (4, 7), (4, 0)]
TASKS = [[(1, 1), (1, 5)], [(3, 6), (0, 6)], [(3, 1), (3, 5)], [(0, 3)], [(4, 2), (4, 5)]]


def index(cell):
    return cell[0] * len(ROWS[0]) + cell[1]


def write_problem(folder, rows=ROWS, starts=STARTS, tasks=TASKS):
    at = lambda cell: cell[0] * len(rows[0]) + cell[1]
    (folder / "room.map").write_text(f"type octile\nheight {len(rows)}\nwidth {len(rows[0])}\nmap\n" + "\n".join(rows) + "\n")
    (folder / "room.agents").write_text(f"{len(starts)}\n" + "".join(f"{at(c)}\n" for c in starts))
    (folder / "room.tasks").write_text(f"{len(tasks)}\n" + "".join(",".join(str(at(c)) for c in t) + "\n" for t in tasks))
    problem = folder / "room.json"
    problem.write_text(json.dumps({"mapFile": "room.map", "agentFile": "room.agents", "teamSize": len(starts),
                                   "taskFile": "room.tasks", "numTasksReveal": len(tasks) / len(starts)}))
    return problem


def run_steps(**options):
    session = pushplan.lifelong_start(ROWS, STARTS, step_expansions=1000, **options)
    return [pushplan.lifelong_step(session, TASKS if step == 0 else []) for step in range(80)]


# Tables settled a few cells a step are finished over later steps: the run still delivers, and repeats.
@pytest.mark.parametrize("options", [{}, {"table_cells": 7, "table_memory": 1}])
def test_steps_deliver_and_pass_the_log_check(tmp_path, options):
    session = pushplan.lifelong_start(ROWS, STARTS, step_expansions=1000, **options)
    states = [[v for c in STARTS for v in (index(c), -1)]]
    events = [[0, "revealed", t, -1] for t in range(len(TASKS))]
    answer = None
    for step in range(80):
        answer = pushplan.lifelong_step(session, TASKS if step == 0 else [])
        assert answer["step"] == step + 1
        for at, kind, task, robot in answer["events"]:
            events.append([at, kind, task, robot])
            if kind == "appeared":  # it stands on its first cell from the step of its event on
                states[at][2 * robot + 1] = index(TASKS[task][0])
        states.append([v for r in answer["robots"]
                       for v in (index(r["robot"]), index(r["package"]) if r["package"] else -1)])
    assert answer["finished"] >= 4
    log = tmp_path / "log.json"
    log.write_text(json.dumps({"lifelong": 1, "height": len(ROWS), "width": len(ROWS[0]), "robots": len(STARTS),
                               "steps": states, "events": events}))
    verdict = subprocess.run([str(CHECK), "--lifelong", str(write_problem(tmp_path)), str(log)],
                             capture_output=True, text=True, check=False)
    assert verdict.stdout.startswith("valid"), verdict.stdout + verdict.stderr
    assert run_steps(**options)[-1] == answer


def test_refusals_are_value_errors():
    with pytest.raises(ValueError, match="not a free cell"):
        pushplan.lifelong_start(ROWS, [(2, 3)])
    with pytest.raises(ValueError, match="at least one cell"):
        pushplan.lifelong_start(ROWS, STARTS, table_cells=0)
    with pytest.raises(ValueError, match="1 to 1073741824 megabytes"):
        pushplan.lifelong_start(ROWS, STARTS, table_memory=0)
    session = pushplan.lifelong_start(ROWS, [(0, 0)], step_expansions=100)
    with pytest.raises(ValueError, match="off the grid"):
        pushplan.lifelong_step(session, [[(0, 1), (9, 9)]])


def test_a_state_handed_in_is_planned_from(tmp_path):
    """Handing the answered cells back gives the same steps; a robot held back is planned from where it
    stands, and the log of the cells handed in passes pushplan-check --lifelong."""
    plain = pushplan.lifelong_start(ROWS, STARTS, step_expansions=1000)
    fed = pushplan.lifelong_start(ROWS, STARTS, step_expansions=1000)
    state = None
    for step in range(30):
        tasks = TASKS if step == 0 else []
        a = pushplan.lifelong_step(plain, tasks)
        b = pushplan.lifelong_step(fed, tasks, state=state)
        assert a["robots"] == b["robots"]
        state = b["robots"]
    held = pushplan.lifelong_start(ROWS, STARTS, step_expansions=1000)
    states = [[v for c in STARTS for v in (index(c), -1)]]
    events = [[0, "revealed", t, -1] for t in range(len(TASKS))]
    state, before, kept = None, [{"robot": c, "package": None} for c in STARTS], 0
    for step in range(80):
        answer = pushplan.lifelong_step(held, TASKS if step == 0 else [], state=state)
        for at, kind, task, robot in answer["events"]:
            events.append([at, kind, task, robot])
            if kind == "appeared":
                states[at][2 * robot + 1] = index(TASKS[task][0])
                before[robot]["package"] = TASKS[task][0]
        state = [dict(r) for r in answer["robots"]]
        # Robot 0 stays where it stood every fourth step, when nobody else moves onto its cells.
        mine = {before[0]["robot"], before[0]["package"]} - {None}
        others = {c for r in state[1:] for c in (r["robot"], r["package"]) if c is not None}
        if step % 4 == 3 and not mine & others and (state[0]["package"] is None) == (before[0]["package"] is None):
            state[0] = {"robot": before[0]["robot"], "package": before[0]["package"]}
            kept += 1
        states.append([v for r in state for v in (index(r["robot"]), index(r["package"]) if r["package"] else -1)])
        before = [dict(r) for r in state]
    assert kept >= 3
    log = tmp_path / "log.json"
    log.write_text(json.dumps({"lifelong": 1, "height": len(ROWS), "width": len(ROWS[0]), "robots": len(STARTS),
                               "steps": states, "events": events}))
    verdict = subprocess.run([str(CHECK), "--lifelong", str(write_problem(tmp_path)), str(log)],
                             capture_output=True, text=True, check=False)
    assert verdict.stdout.startswith("valid"), verdict.stdout + verdict.stderr
    with pytest.raises(ValueError, match="the state holds 1 robots, the session 3"):
        pushplan.lifelong_step(held, [], state=state[:1])


# A small warehouse of one-wide shafts between shelves, packages sent both ways down them and every
# package on the map at once: where packages may appear, the shafts' one-way rule and when a stalled
# pusher is raised each change the steps.
SHAFTS = ["........", "........", ".@.@.@..", ".@.@.@..", ".@.@.@..", "........", "........"]
SHAFT_STARTS = [(0, 0), (6, 7), (6, 0), (0, 7)]
SHAFT_TASKS = [[(1, 2), (6, 2)], [(5, 2), (0, 2)], [(1, 4), (6, 4)], [(5, 4), (0, 4)], [(1, 6), (5, 6)],
               [(5, 3), (1, 3)]]


def checked_run(folder, **options):
    """80 steps of the shafts' warehouse; their log must pass pushplan-check --lifelong."""
    at = lambda cell: cell[0] * len(SHAFTS[0]) + cell[1]
    session = pushplan.lifelong_start(SHAFTS, SHAFT_STARTS, step_expansions=1000, package_share=1.0, **options)
    states = [[v for c in SHAFT_STARTS for v in (at(c), -1)]]
    events = [[0, "revealed", t, -1] for t in range(len(SHAFT_TASKS))]
    for step in range(80):
        answer = pushplan.lifelong_step(session, SHAFT_TASKS if step == 0 else [])
        for when, kind, task, robot in answer["events"]:
            events.append([when, kind, task, robot])
            if kind == "appeared":
                states[when][2 * robot + 1] = at(SHAFT_TASKS[task][0])
        states.append([v for r in answer["robots"] for v in (at(r["robot"]), at(r["package"]) if r["package"] else -1)])
    folder.mkdir()
    log = folder / "log.json"
    log.write_text(json.dumps({"lifelong": 1, "height": len(SHAFTS), "width": len(SHAFTS[0]),
                               "robots": len(SHAFT_STARTS), "steps": states, "events": events}))
    verdict = subprocess.run([str(CHECK), "--lifelong", str(write_problem(folder, SHAFTS, SHAFT_STARTS, SHAFT_TASKS)),
                              str(log)], capture_output=True, text=True, check=False)
    assert verdict.stdout.startswith("valid"), verdict.stdout + verdict.stderr
    return states, events


@pytest.mark.parametrize("setting", [{"appear_apart": 0}, {"aisle_ways": "free"}, {"raise_after": 1}])
def test_each_warehouse_setting_reaches_the_run(tmp_path, setting):
    default = checked_run(tmp_path / "default")
    assert checked_run(tmp_path / "named", appear_apart=2, aisle_ways="columns", raise_after=8) == default
    assert checked_run(tmp_path / "set", **setting) != default


@pytest.mark.parametrize("setting, error", [
    ({"aisle_ways": "rows"}, "the aisle ways are columns, all or free, not rows"),
    ({"appear_apart": 65}, "the appear distance is 0 to 64 cells"),
    ({"appear_apart": -1}, "the appear distance is 0 to 64 cells"),
    ({"raise_after": -1}, "the raise wait is 0 to 1073741824 steps"),
])
def test_unusable_warehouse_settings_are_value_errors(setting, error):
    with pytest.raises(ValueError, match=error):
        pushplan.lifelong_start(SHAFTS, SHAFT_STARTS, **setting)
