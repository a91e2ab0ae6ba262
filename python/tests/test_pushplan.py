"""The Python module against the executables: the examples' and the small
suite's plans are the planner's bytes after json.dumps, every plan passes the
checker, refusals raise ValueError with the planner's description, every
argument pushplan-solve would refuse raises ValueError in its words, the
interpreter's lock is free while planning, Ctrl-C stops a plan with
KeyboardInterrupt, and the README's example prints what the README says."""
import json
import os
import pathlib
import re
import signal
import subprocess
import sys
import threading
import time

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


# The statistics row of pushplan-solve --stats without its instance and expected columns.
ROW_COLUMNS = ["solver", "robots", "outcome", "reason", "wall_seconds", "peak_memory_mib", "nodes", "expansions",
               "sum_of_costs", "sum_of_path_lengths", "makespan", "lower_bound"]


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
    statistics = answer["statistics"]
    assert list(statistics)[:len(ROW_COLUMNS)] == ROW_COLUMNS
    if answer["results"] is None:
        assert verdict["verdict"] == "no plan"
        assert answer["reason"] in ("budget spent", "proven impossible")
        assert statistics["outcome"] == "no plan" and statistics["sum_of_costs"] is None
    else:
        assert verdict["verdict"] == "valid", verdict["line"]
        assert answer["reason"] is None
        # The row's figures are the checker's, and the bound is in their unit.
        summary = verdict["summary"]
        assert statistics["outcome"] == "plan"
        assert statistics["sum_of_costs"] == summary["sum_of_costs"]
        assert statistics["sum_of_path_lengths"] == summary["sum_of_costs"] + summary["robots"]
        assert statistics["makespan"] == summary["makespan"]
        assert statistics["lower_bound"] <= statistics["sum_of_costs"]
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


LARGEST = 2**64 - 1
WHOLE = "a whole number from 0 to 18446744073709551615, or None"
NODES = "budget needs a whole number of nodes from 1 to 4294967295, or None, not "
ORDERS = "budget needs a whole number of orders from 1 to 18446744073709551615, or None, not "
SECONDS = "time_limit needs a number of seconds above 0, or None, not "
MIB = "memory_limit needs a whole number of MiB from 1 to 18446744073709551615, or None, not "
FLEET = {"solver": "fleet"}


@pytest.mark.parametrize("options, words", [
    ({"solver": "greedy"}, "unknown solver 'greedy': use exact, fleet or optimal"),
    ({"solver": None}, "unknown solver None: use exact, fleet or optimal"),
    ({"solver": b"exact"}, "unknown solver b'exact': use exact, fleet or optimal"),
    ({"suboptimality": 1.5}, "suboptimality applies to the optimal solver only: give solver='optimal'"),
    ({"solver": "optimal", "suboptimality": 0.5}, "suboptimality needs a number from 1 to 1000000, or None, not 0.5"),
    ({"solver": "optimal", "suboptimality": "2"}, "suboptimality needs a number from 1 to 1000000, or None, not '2'"),
    ({"budget": 0}, NODES + "0"),
    ({"budget": -1}, NODES + "-1"),
    ({"budget": 5000.0}, NODES + "5000.0"),
    ({"budget": True}, NODES + "True"),
    ({"budget": "5000"}, NODES + "'5000'"),
    ({"budget": 2**32}, NODES + "4294967296"),
    ({"budget": 0, **FLEET}, ORDERS + "0"),
    ({"budget": 2**64, **FLEET}, ORDERS + "18446744073709551616"),
    ({"seed": 0}, "seed applies to the fleet solver only: give solver='fleet'"),
    ({"improve": True}, "improve applies to the fleet solver only: give solver='fleet'"),
    ({"improve": 1, **FLEET}, "improve needs True or False, not 1"),
    ({"iterations": 5, **FLEET}, "iterations goes with improve=True"),
    ({"iterations": 0, "improve": True, **FLEET}, "iterations needs " + WHOLE.replace("from 0", "from 1") + ", not 0"),
    ({"seed": -1, **FLEET}, "seed needs " + WHOLE + ", not -1"),
    ({"seed": 2**64, **FLEET}, "seed needs " + WHOLE + ", not 18446744073709551616"),
    ({"seed": 1.0, **FLEET}, "seed needs " + WHOLE + ", not 1.0"),
    ({"seed": False, **FLEET}, "seed needs " + WHOLE + ", not False"),
    ({"time_limit": 0}, SECONDS + "0"),
    ({"time_limit": -1.0}, SECONDS + "-1.0"),
    ({"time_limit": float("nan")}, SECONDS + "nan"),
    ({"time_limit": float("inf")}, SECONDS + "inf"),
    ({"time_limit": "10"}, SECONDS + "'10'"),
    ({"time_limit": True}, SECONDS + "True"),
    ({"time_limit": 10**400}, SECONDS + str(10**400)),
    ({"memory_limit": 0}, MIB + "0"),
    ({"memory_limit": -1}, MIB + "-1"),
    ({"memory_limit": 512.0}, MIB + "512.0"),
    ({"memory_limit": 2**64}, MIB + "18446744073709551616"),
    ({"progress": 3}, "progress needs a function or None, not 3"),
    ({"progress_every": -1}, "progress_every needs a number of seconds from 0 to 1000000, not -1"),
    ({"progress_every": None}, "progress_every needs a number of seconds from 0 to 1000000, not None"),
], ids=repr)
def test_arguments_pushplan_solve_refuses_raise_value_error_in_its_words(options, words):
    with pytest.raises(ValueError) as raised:
        pushplan.plan(TWO_ROBOTS, **options)
    assert str(raised.value) == words


@pytest.mark.parametrize("options", [
    {"budget": 1},
    {"budget": 2**32 - 1},
    {"budget": LARGEST, "solver": "fleet"},
    {"seed": LARGEST, "solver": "fleet"},
    {"seed": 0, "solver": "fleet", "improve": True, "time_limit": 0.01},
    {"improve": False},
    {"progress_every": 0, "progress": print},
    {"time_limit": 1},
    {"time_limit": 1e300},
    {"memory_limit": LARGEST},
], ids=repr)
def test_the_ends_of_every_range_are_taken(options):
    assert pushplan.plan(TWO_ROBOTS, **options)["reason"] is None


# Two robots whose pushes cross: the exact search examines more than one constraint set.
CROSSING = (SOURCE / "examples" / "crossing.json").read_text()


def test_progress_is_called_with_the_searchs_figures():
    # An interval of 0 reports at every examined set, so the calls do not depend on the machine's speed.
    calls = []
    answer = pushplan.plan(CROSSING, progress=calls.append, progress_every=0)
    assert answer["reason"] is None
    nodes = answer["statistics"]["nodes"]
    assert nodes > 1
    assert [call["attempts"] for call in calls] == list(range(1, nodes + 1))
    assert all(set(call) == {"attempts", "planned", "robots", "best_path_lengths", "lowest_path_lengths"}
               for call in calls)
    assert all(call["robots"] == 2 and call["planned"] == 2 for call in calls)
    # The sum of path lengths the search stands at never falls, and no plan is below it.
    bounds = [call["lowest_path_lengths"] for call in calls]
    assert bounds == sorted(bounds)
    assert bounds[-1] <= answer["statistics"]["sum_of_path_lengths"]


def test_an_exception_from_progress_stops_the_plan_and_is_raised():
    class Enough(Exception):
        pass

    calls = []

    def give_up(now):
        calls.append(now)
        raise Enough(now["attempts"])

    with pytest.raises(Enough) as raised:
        pushplan.plan(CROSSING, progress=give_up, progress_every=0)
    assert raised.value.args == (1,)
    assert len(calls) == 1


def test_improve_with_iterations_repeats_its_plan_and_gives_its_figures():
    problem = (SHARED / "bench/suites/fleet/random-32-32-10_r40_p80_s800.json").read_text()
    runs = [pushplan.plan(problem, solver="fleet", improve=True, iterations=40, seed=2, time_limit=1e9)
            for _ in range(2)]
    assert runs[0]["results"] == runs[1]["results"]
    statistics = runs[0]["statistics"]
    assert statistics["neighbourhoods"] == 40
    assert 0 <= statistics["accepted"] <= 40
    assert statistics["sum_of_costs"] <= statistics["first_sum_of_costs"]
    assert statistics["lower_bound"] <= statistics["lower_bound_pairs"] <= statistics["sum_of_costs"]
    assert pushplan.check(problem, runs[0])["verdict"] == "valid"
    # The bounds the improvement measured before it began are those of a plain run.
    plain = pushplan.plan(problem, solver="fleet", seed=2, time_limit=1e9)["statistics"]
    assert (statistics["lower_bound"], statistics["lower_bound_pairs"]) == \
        (plain["lower_bound"], plain["lower_bound_pairs"])


def test_improve_keeps_a_plan_no_dearer_than_the_first():
    problem = (SHARED / "bench/suites/fleet/random-32-32-10_r40_p80_s800.json").read_text()
    first = pushplan.plan(problem, solver="fleet", time_limit=30)
    improved = pushplan.plan(problem, solver="fleet", improve=True, time_limit=0.5)
    if first["results"] is not None and improved["results"] is not None:
        assert improved["statistics"]["sum_of_costs"] <= first["statistics"]["sum_of_costs"]
    for answer in (first, improved):
        if answer["results"] is not None:
            assert pushplan.check(problem, answer)["verdict"] == "valid"


def test_optimal_plans_report_their_proven_bound():
    # Robot 1 pushes north onto robot 0's row and must step off it again.
    corridor = {"grid": [["."] * 9 for _ in range(4)],
                "tasks": [{"robot": [1, 0], "package": [1, 1], "goal": [1, 8]},
                          {"robot": [3, 4], "package": [2, 4], "goal": [0, 4]}]}
    for suboptimality in (None, 1.5):
        answer = pushplan.plan(corridor, solver="optimal", suboptimality=suboptimality)
        assert answer["reason"] is None
        assert pushplan.check(corridor, answer)["verdict"] == "valid"
        statistics = answer["statistics"]
        assert statistics["solver"] == "optimal"
        assert statistics["lower_bound"] <= statistics["sum_of_costs"]
        if suboptimality is None:
            assert statistics["sum_of_costs"] == statistics["lower_bound"] == 10


SURROGATE_CELL = {"grid": [["\ud800", "."]], "tasks": [{"robot": [0, 0], "goal": [0, 0]}]}


@pytest.mark.parametrize("problem, document", [
    (json.dumps(SURROGATE_CELL, ensure_ascii=False), json.dumps(SURROGATE_CELL, ensure_ascii=False).encode(
        "utf-8", "surrogatepass")),
    (json.dumps(TWO_ROBOTS) + "\udcff", (json.dumps(TWO_ROBOTS) + "\udcff").encode("utf-8", "surrogatepass")),
    (SURROGATE_CELL, json.dumps(SURROGATE_CELL).encode()),
], ids=["str cell", "str tail", "dict cell"])
def test_lone_surrogates_are_refused_as_the_executable_refuses_their_bytes(problem, document):
    run = subprocess.run([str(PUSHPLAN)], input=document, capture_output=True, check=False)
    assert run.returncode == 101
    with pytest.raises(ValueError) as raised:
        pushplan.plan(problem)
    assert "pushplan: " + str(raised.value) + "\n" == run.stderr.decode()
    with pytest.raises(ValueError) as checked:
        pushplan.check(problem, {"results": None})
    assert str(checked.value) == str(raised.value)


@pytest.mark.parametrize("plan, words", [
    ('{"results":{"\ud800":[]}}', "the plan document is not UTF-8 text"),
    ({"results": {"\ud800": []}}, "line 1, column 15: a `\\u` escape holds a high surrogate without its low half"),
])
def test_plans_with_lone_surrogates_raise_value_error(plan, words):
    with pytest.raises(ValueError) as raised:
        pushplan.check(TWO_ROBOTS, plan)
    assert str(raised.value) == words


@pytest.mark.parametrize("call, words", [
    (lambda: pushplan.plan({"grid": {1}}), "the problem is neither JSON text nor a value json.dumps can write"),
    (lambda: pushplan.check({"grid": [[object()]]}, {"results": None}),
     "the problem is neither JSON text nor a value json.dumps can write"),
    (lambda: pushplan.check(TWO_ROBOTS, {"results": {"0": object()}}),
     "the plan is neither JSON text nor a value json.dumps can write"),
], ids=["plan", "check problem", "check plan"])
def test_values_json_cannot_write_raise_value_error(call, words):
    with pytest.raises(ValueError, match="^" + re.escape(words) + "$") as raised:
        call()
    assert isinstance(raised.value.__cause__, TypeError)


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
    assert answer["statistics"]["wall_seconds"] < 5


LONG_PLAN = SHARED / "bench/suites/medium/room-32-32-4_r15_p100_s414.json"


def test_a_memory_limit_the_process_is_past_ends_the_plan():
    answer = pushplan.plan(LONG_PLAN.read_text(), memory_limit=1, time_limit=3600)
    assert answer["results"] is None
    assert answer["reason"] == "memory limit"
    assert answer["explanation"] == "the memory limit of 1 MiB was reached"


# The child counts its threads before planning, says when it is about to plan,
# and after the KeyboardInterrupt waits until its thread count is back (a
# joined thread can stay listed a moment, and the library may free a large
# tree on a thread of its own), then plans a small problem to show the module
# is still whole.
INTERRUPTED_CHILD = """
import json, os, sys, time
import pushplan

def threads():
    return len(os.listdir("/proc/self/task"))

problem, solver = open(sys.argv[1]).read(), sys.argv[2]
before = threads()
print("planning", flush=True)
try:
    pushplan.plan(problem, solver=solver, time_limit=3600, budget=4294967295)
    print("finished", flush=True)
except KeyboardInterrupt:
    print("KeyboardInterrupt", flush=True)
give_up = time.monotonic() + 60
while threads() != before and time.monotonic() < give_up:
    time.sleep(0.01)
print("threads", threads() - before, flush=True)
print(json.dumps(pushplan.plan(json.loads(sys.argv[3]))["reason"]), flush=True)
"""


@pytest.mark.parametrize("solver", ["exact", "fleet"])
def test_ctrl_c_stops_a_plan_with_keyboard_interrupt(solver):
    child = subprocess.Popen([sys.executable, "-c", INTERRUPTED_CHILD, str(LONG_PLAN), solver, json.dumps(TWO_ROBOTS)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "planning\n"
        # The child is in plan() a moment after its line; the plan itself
        # would run for an hour.
        time.sleep(0.5)
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        pytest.fail("the plan still ran 60 s after SIGINT")
    finally:
        if child.poll() is None:
            child.kill()
            child.communicate()
    assert (out, child.returncode) == ("KeyboardInterrupt\nthreads 0\nnull\n", 0), err


def readme_blocks(heading):
    section = (SOURCE / "README.md").read_text().split("\n" + heading + "\n", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"^```[a-z]*\n(.*?)^```$", section, re.S | re.M)


def test_the_readme_example_prints_what_the_readme_says():
    blocks = readme_blocks("## Use it from Python")
    # The program is the block after the install commands, and what it prints the one after that.
    program, printed = blocks[1:3]
    assert program.startswith("import pushplan\n")
    run = subprocess.run([sys.executable, "-c", program], capture_output=True, check=True)
    assert run.stdout.decode() == printed
