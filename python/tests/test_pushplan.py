"""The Python module against the executables: the examples' and the small
suite's plans are the planner's bytes after json.dumps, every plan passes the
checker, refusals raise ValueError with the planner's description, the
interpreter's lock is free while planning, and the README's example prints
what the README says."""
import json
import os
import pathlib
import re
import subprocess
import sys
import threading

import pytest

import pushplan

SOURCE = pathlib.Path(os.environ.get("PUSHPLAN_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
SHARED = pathlib.Path(os.environ.get("PUSHPLAN_SHARED_DIR", SOURCE.parent / "shared"))
PUSHPLAN = pathlib.Path(os.environ.get("PUSHPLAN_BIN", SOURCE / "build" / "release" / "pushplan"))
CHECK = PUSHPLAN.parent / "pushplan-check"

PROBLEMS = sorted(SOURCE.glob("examples/*.json")) + sorted(SHARED.glob("bench/suites/small/*.json"))

# Two rows of three; robot 0 pushes east along row 0, robot 1 has no package.
TWO_ROBOTS = {"grid": [[".", ".", "."], [".", ".", "."]],
              "tasks": [{"robot": [0, 0], "package": [0, 1], "goal": [0, 2]}, {"robot": [1, 0], "goal": [1, 0]}]}


def run_pushplan(text):
    return subprocess.run([str(PUSHPLAN)], input=text.encode(), capture_output=True, check=False)


def compact(answer):
    return json.dumps({"results": answer["results"]}, separators=(",", ":"))


@pytest.mark.parametrize("path", PROBLEMS, ids=lambda path: path.stem)
def test_plans_are_the_executables_bytes_and_pass_the_checker(path):
    text = path.read_text()
    answer = pushplan.plan(json.loads(text))
    assert compact(answer) + "\n" == run_pushplan(text).stdout.decode()
    assert pushplan.plan(text)["results"] == answer["results"]
    verdict = pushplan.check(text, answer)
    if answer["results"] is None:
        assert verdict["verdict"] == "no plan"
        assert answer["reason"] in ("budget spent", "proven impossible")
    else:
        assert verdict["verdict"] == "valid", verdict["line"]
        assert answer["reason"] is None
    assert answer["explanation"]


@pytest.mark.parametrize("document", [
    '{"grid":[[".","."]]}',
    '{"grid":[[".","."]],"tasks":[{"robot":[0],"goal":[0,1]}]}',
    '{"grid":[[".","."],["."]],"tasks":[{"robot":[0,0],"goal":[0,1]}]}',
    '{"grid":[],"tasks":[{"robot":[0,0],"goal":[0,1]}]}',
    '[[["."]],[{"robot":[0,0],"goal":"x"}]]',
    json.dumps({"grid": [["."]], "tasks": [{"robot": [0, 0], "goal": [0, 0], "package": [1]}]}),
])
def test_refusals_raise_value_error_with_the_executables_description(document):
    run = run_pushplan(document)
    assert run.returncode == 101
    with pytest.raises(ValueError) as raised:
        pushplan.plan(document)
    assert "pushplan: " + str(raised.value) + "\n" == run.stderr.decode()


def test_a_dict_is_read_as_its_json_text():
    problem = {"grid": [[".", "."]], "tasks": [{"robot": [0, 0], "goal": "x"}]}
    with pytest.raises(ValueError) as raised:
        pushplan.plan(problem)
    assert "pushplan: " + str(raised.value) + "\n" == run_pushplan(json.dumps(problem)).stderr.decode()


@pytest.mark.parametrize("options, words", [
    ({"solver": "greedy"}, 'unknown solver "greedy": the solvers are "exact" and "fleet"'),
    ({"time_limit": -1.0}, "the time limit must be a positive number of seconds"),
])
def test_options_this_build_does_not_offer_raise(options, words):
    with pytest.raises(ValueError, match=re.escape(words)):
        pushplan.plan(TWO_ROBOTS, **options)


@pytest.mark.parametrize("results", [
    {"0": [[[0, 0], [0, 1]], [[0, 1], [0, 2]]], "1": [[[1, 0], [1, 0]]]},
    {"0": [[[0, 0], [0, 1]], [[0, 1], [0, 2]]]},
    {"0": [[[0, 0], [0, 1]], [[1, 0], [0, 2]]], "1": [[[1, 0], [1, 0]]]},
    {"0": [[[0, 0], [0, 1]], [[0, 1], [0, 2]]], "1": [[[1, 0], [1, 0]], [[1, 1], [1, 1]], [[0, 1], [0, 1]]]},
    None,
])
def test_check_gives_pushplan_checks_line(results, tmp_path):
    (tmp_path / "problem.json").write_text(json.dumps(TWO_ROBOTS))
    (tmp_path / "plan.json").write_text(json.dumps({"results": results}))
    tool = subprocess.run([str(CHECK), str(tmp_path / "problem.json"), str(tmp_path / "plan.json")],
                          capture_output=True, check=False)
    verdict = pushplan.check(TWO_ROBOTS, {"results": results})
    assert verdict["line"] + "\n" == tool.stdout.decode()
    assert verdict["verdict"] == {0: "valid", 1: "invalid", 3: "no plan"}[tool.returncode]


def test_check_names_the_first_violation():
    verdict = pushplan.check(TWO_ROBOTS, json.dumps({"results": {
        "0": [[[0, 0], [0, 1]], [[0, 1], [0, 2]]], "1": [[[1, 0], [1, 0]], [[1, 1], [1, 1]], [[0, 1], [0, 1]]]}}))
    assert verdict["verdict"] == "invalid"
    violation = verdict["violation"]
    assert violation["step"] == 2
    assert violation["cells"] == [[0, 1]]
    assert sorted(violation["robots"]) == [0, 1]
    assert verdict["line"] == "invalid: " + violation["sentence"]


def test_unreadable_plans_raise_value_error():
    with pytest.raises(ValueError, match=re.escape("line 1, column")):
        pushplan.check(TWO_ROBOTS, '{"results":')


def test_other_threads_run_while_planning():
    # With a switch interval far longer than the plan, another thread runs
    # during plan() only if plan() lets go of the interpreter's lock.
    problem = (SHARED / "bench/suites/medium/room-32-32-4_r20_p60_s415.json").read_text()
    entered = threading.Event()
    state = {"done": False}

    def planning():
        entered.set()
        pushplan.plan(problem)
        state["done"] = True

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        worker = threading.Thread(target=planning)
        worker.start()
        entered.wait()
        done_when_we_ran = state["done"]
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    assert not done_when_we_ran


def test_a_long_plan_stops_at_the_time_limit():
    problem = (SHARED / "bench/suites/medium/room-32-32-4_r20_p60_s415.json").read_text()
    answer = pushplan.plan(problem, time_limit=0.01, budget=10**9)
    assert answer["results"] is None
    assert answer["reason"] == "time limit"
    assert answer["statistics"]["seconds"] < 5


def readme_blocks(heading):
    section = (SOURCE / "README.md").read_text().split("\n" + heading + "\n", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"^```[a-z]*\n(.*?)^```$", section, re.S | re.M)


def test_the_readme_example_prints_what_the_readme_says():
    program, printed = readme_blocks("## Use it from Python")[:2]
    run = subprocess.run([sys.executable, "-c", program], capture_output=True, check=True)
    assert run.stdout.decode() == printed
