"""pushplan-campaign end to end: the same small campaign on this machine, through a Dask scheduler
and workers started here on 127.0.0.1 (one of them killed while it runs), after interruptions,
and as Slurm array tasks, compared row by row; the rows a run gets when its solver gives none;
the report's table and plots; the campaign file's refusals. Every plan is checked by
pushplan-check. Run by ctest; exits 77 (skipped) when a module it needs is missing."""

import csv
import ctypes
import importlib.util
import json
import os
import shlex
import signal
import subprocess
import sys
import time

MISSING = [name for name in ("pytest", "yaml", "distributed", "matplotlib") if importlib.util.find_spec(name) is None]
if __name__ == "__main__" and MISSING:
    print(f"skipped: {sys.executable} lacks {', '.join(MISSING)} (scripts/install-deps.sh installs them)")
    sys.exit(77)

import pytest  # noqa: E402

CAMPAIGN = os.environ.get("PUSHPLAN_CAMPAIGN", "")
SOLVE = os.environ.get("PUSHPLAN_SOLVE", "")
CHECK = os.environ.get("PUSHPLAN_CHECK", "")
BENCH = os.path.join(os.environ.get("PUSHPLAN_SHARED_DIR", ""), "bench")
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")

# The fields a run's clock decides; the slow configuration improves its plan until its time limit,
# so its counts, costs and bound are the clock's too.
CLOCK_FIELDS = {"wall_seconds", "peak_memory_mib"}
SLOW_CLOCK_FIELDS = CLOCK_FIELDS | {"nodes", "expansions", "sum_of_costs", "sum_of_path_lengths", "makespan",
                                    "lower_bound", "best_seconds", "neighbourhoods", "accepted",
                                    "lower_bound_pairs"}

TEST_CAMPAIGN = """\
name: test
bench: {bench}
problems:
  - name: gen
    generator: gen_solvable
    maps: [empty-8-8]
    robots: [2, 3]
    seeds: [1, 2]
    options: {{package-fraction: 0.67}}
  - folder: {bench}/suites/stress
    filter: empty-8-8
solvers:
  - name: exact
    solver: exact
  - name: fleet
    solver: fleet
    seeds: [0, 1]
  - name: slow
    solver: fleet
    options: {{improve: true, budget: 1000000000}}
time_limits: [1]
memory_limits: [1024]
plans: true
"""


# ---- processes ---------------------------------------------------------------

def children(pid):
    """(pid, command line) of the processes whose parent is pid."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            if int(fields[1]) != pid or fields[0] == "Z":
                continue
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                found.append((int(entry), cmdline.read().decode(errors="replace").split("\0")))
        except (OSError, IndexError, ValueError):
            continue
    return found


def slow_solve(pid):
    """A pushplan-solve child of pid running the slow configuration, as (its pid, its instance), or None."""
    for child, command in children(pid):
        if command and os.path.basename(command[0]) == "pushplan-solve" and "--improve" in command:
            return child, os.path.basename(command[command.index("-i") + 1])[:-5]
    return None


def _die_with_this_process():
    # Should the test itself be killed, its scheduler, workers and campaigns go with it.
    prctl = ctypes.CDLL(None, use_errno=True).prctl
    return lambda: prctl(1, int(signal.SIGKILL), 0, 0, 0)  # PR_SET_PDEATHSIG


class Processes:
    """Every process a test starts, each in a session of its own, with whatever it started: all
    killed at the end of the test, however it ends."""

    def __init__(self):
        self.started = []
        self.seen = []

    def start(self, command, **options):
        process = subprocess.Popen(command, start_new_session=True, stdin=subprocess.DEVNULL,
                                   preexec_fn=_die_with_this_process(), **options)
        self.started.append(process)
        return process

    def note(self, pid):
        self.seen.append(pid)

    def end(self):
        for process in self.started:
            self.seen += [pid for pid, _ in children(process.pid)]
        for process in self.started:
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            process.wait()
        for pid in self.seen:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


@pytest.fixture
def processes():
    started = Processes()
    try:
        yield started
    finally:
        started.end()


def wait_until(found, alive, what):
    """Polls found() until it gives something; fails once alive() is false first."""
    while True:
        value = found()
        if value:
            return value
        assert alive(), f"ended before {what}"
        time.sleep(0.005)


# ---- the campaign program and its results --------------------------------------

def campaign(*arguments, **options):
    return subprocess.run([CAMPAIGN, *arguments], capture_output=True, text=True, **options)


def campaign_ok(*arguments):
    done = campaign(*arguments)
    assert done.returncode == 0, done.stdout + done.stderr
    return done


def results_rows(folder):
    with open(os.path.join(folder, "results.csv"), newline="") as source:
        return list(csv.DictReader(source))


def row_files(folder):
    rows = {}
    for name in os.listdir(os.path.join(folder, "rows")):
        with open(os.path.join(folder, "rows", name), "rb") as source:
            rows[name] = source.read()
    return rows


def planned(campaign_file):
    return [line.split("\t") for line in campaign_ok("plan", campaign_file).stdout.splitlines()]


def assert_every_id_once(folder, campaign_file):
    runs = planned(campaign_file)
    rows = results_rows(folder)
    assert [row["run"] for row in rows] == [run[0] for run in runs]
    assert sorted(row_files(folder)) == [f"{int(run[0]):06d}.csv" for run in runs]
    leftovers = [name for _, _, names in os.walk(folder) for name in names if name.endswith(".tmp")]
    assert leftovers == []
    return rows


def stable(row):
    clock = SLOW_CLOCK_FIELDS if row["config"] == "slow" else CLOCK_FIELDS
    return {key: value for key, value in row.items() if key not in clock}


def assert_same_rows(rows, reference):
    assert [row["run"] for row in rows] == [row["run"] for row in reference]
    for row, expected in zip(rows, reference):
        assert stable(row) == stable(expected), f"run {row['run']}"


def problem_file(folder, row):
    generated = os.path.join(folder, "problems", row["instance"] + ".json")
    return generated if os.path.exists(generated) else os.path.join(BENCH, "suites", "stress", row["instance"] + ".json")


def check_plans(folder, rows):
    """Every answer passes pushplan-check: a plan is valid, a no-plan answer is null."""
    for row in rows:
        answer = os.path.join(folder, "plans", row["run"] + ".json")
        checked = subprocess.run([CHECK, problem_file(folder, row), answer], capture_output=True, text=True)
        assert checked.returncode == {"plan": 0, "no plan": 3}[row["outcome"]], (row, checked.stdout)


def assert_same_plans(folder, reference, rows):
    for row in rows:
        if row["config"] != "slow":
            with open(os.path.join(folder, "plans", row["run"] + ".json"), "rb") as plan, \
                    open(os.path.join(reference, "plans", row["run"] + ".json"), "rb") as expected:
                assert plan.read() == expected.read(), f"run {row['run']}"


@pytest.fixture(scope="module")
def test_campaign(tmp_path_factory):
    path = tmp_path_factory.mktemp("campaign") / "test.yaml"
    path.write_text(TEST_CAMPAIGN.format(bench=BENCH))
    return str(path)


@pytest.fixture(scope="module")
def local_results(test_campaign, tmp_path_factory):
    folder = str(tmp_path_factory.mktemp("local") / "results")
    campaign_ok("run", test_campaign, "--results", folder, "--jobs", "2", "--solve", SOLVE)
    rows = assert_every_id_once(folder, test_campaign)
    check_plans(folder, rows)
    return folder


# ---- tests ---------------------------------------------------------------------

def test_local_run_has_every_outcome_of_the_campaign(local_results):
    rows = results_rows(local_results)
    assert len(rows) == 5 * 4
    assert {row["outcome"] for row in rows} == {"plan", "no plan"}
    assert {(row["set"], row["instance"]) for row in rows if row["set"] == "gen"} == {
        ("gen", f"gen_empty-8-8_r{robots}_s{seed}") for robots in (2, 3) for seed in (1, 2)}
    for row in rows:
        assert row["solver"] == ("exact" if row["config"] == "exact" else "fleet")
        assert row["seed"] in (("0", "1") if row["config"] == "fleet" else ("",))
        assert (row["time_limit"], row["memory_limit"], row["repetition"]) == ("1", "1024", "0")


def test_rows_hold_every_column_of_the_solvers_statistics_row(local_results, tmp_path):
    stats = tmp_path / "stats.csv"
    problem = os.path.join(BENCH, "suites", "stress", "empty-8-8_r6_p75_cross_s600.json")
    subprocess.run([SOLVE, "-i", problem, "-o", os.devnull, "--stats", str(stats), "--quiet"], check=False)
    with open(stats, newline="") as source:
        solver_columns = next(csv.reader(source))
    with open(os.path.join(local_results, "results.csv"), newline="") as source:
        columns = next(csv.reader(source))
    assert columns[columns.index("instance"):] == solver_columns


def test_dask_cluster_with_a_worker_killed_gives_the_local_rows(test_campaign, local_results, tmp_path, processes):
    python = sys.executable
    scheduler_file = str(tmp_path / "scheduler.json")
    scheduler = processes.start([python, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port", "0",
                                 "--dashboard-address", "127.0.0.1:0", "--scheduler-file", scheduler_file],
                                stdout=subprocess.DEVNULL, stderr=open(tmp_path / "scheduler.log", "w"))
    wait_until(lambda: os.path.exists(scheduler_file) and os.path.getsize(scheduler_file) > 0,
               lambda: scheduler.poll() is None, "the scheduler wrote its address")
    with open(scheduler_file) as source:
        address = json.load(source)["address"]
    assert address.startswith("tcp://127.0.0.1:")
    workers = [processes.start([python, "-m", "distributed.cli.dask_worker", "--scheduler-file", scheduler_file,
                                "--host", "127.0.0.1", "--nthreads", "2", "--no-nanny", "--no-dashboard",
                                "--name", f"worker-{n}"],
                               stdout=subprocess.DEVNULL, stderr=open(tmp_path / f"worker-{n}.log", "w"))
               for n in range(2)]
    from distributed import Client
    with Client(address, timeout="60s") as client:
        wait_until(lambda: len(client.scheduler_info()["workers"]) == 2,
                   lambda: all(worker.poll() is None for worker in workers), "both workers registered")

    folder = str(tmp_path / "results")
    run = processes.start([CAMPAIGN, "run", test_campaign, "--results", folder, "--engine", "dask",
                           "--scheduler", address, "--solve", SOLVE],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def in_flight():
        for worker in workers:
            found = slow_solve(worker.pid)
            if found:
                return worker, found
        return None

    victim, (solve_pid, instance) = wait_until(in_flight, lambda: run.poll() is None, "a worker ran a slow run")
    processes.note(solve_pid)
    victim.kill()
    victim.wait()
    out, err = run.communicate()
    assert run.returncode == 0, out + err

    rows = assert_every_id_once(folder, test_campaign)
    assert_same_rows(rows, results_rows(local_results))
    assert [row["outcome"] for row in rows if row["instance"] == instance and row["config"] == "slow"] == ["plan"]
    check_plans(folder, rows)
    assert_same_plans(folder, local_results, rows)


@pytest.mark.parametrize("stop, status", [(signal.SIGKILL, -signal.SIGKILL), (signal.SIGINT, 130),
                                          (signal.SIGTERM, 130)])
def test_interrupted_run_resumes_with_every_id_once(test_campaign, local_results, tmp_path, processes, stop, status):
    folder = str(tmp_path / "results")
    run = processes.start([CAMPAIGN, "run", test_campaign, "--results", folder, "--jobs", "1", "--solve", SOLVE],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def mid_run():
        rows_folder = os.path.join(folder, "rows")
        written = os.path.isdir(rows_folder) and len(os.listdir(rows_folder)) > 0
        return written and slow_solve(run.pid)

    solve_pid, instance = wait_until(mid_run, lambda: run.poll() is None, "a row was written and a slow run began")
    processes.note(solve_pid)
    run.send_signal(stop)
    run.communicate()
    assert run.returncode == status

    before = row_files(folder)
    runs = planned(test_campaign)
    cut = [run_line[0] for run_line in runs if f"instance={instance}" in run_line and "config=slow" in run_line]
    assert 0 < len(before) < len(runs) and f"{int(cut[0]):06d}.csv" not in before

    campaign_ok("run", test_campaign, "--results", folder, "--jobs", "2", "--solve", SOLVE)
    after = row_files(folder)
    assert {name: after[name] for name in before} == before
    rows = assert_every_id_once(folder, test_campaign)
    assert_same_rows(rows, results_rows(local_results))
    check_plans(folder, rows)


def test_results_folder_of_another_campaign_is_refused(test_campaign, local_results, tmp_path):
    other = tmp_path / "other.yaml"
    other.write_text(TEST_CAMPAIGN.format(bench=BENCH).replace("seeds: [1, 2]", "seeds: [1, 3]"))
    refused = campaign("run", str(other), "--results", local_results, "--solve", SOLVE)
    assert refused.returncode == 2 and "runs.txt differs" in refused.stderr


def test_slurm_array_runs_each_id_and_merges(tmp_path):
    campaign_file = tmp_path / "slurm.yaml"
    campaign_file.write_text(TEST_CAMPAIGN.format(bench=BENCH).replace("  - name: slow\n    solver: fleet\n"
                                                                       "    options: {improve: true, budget: 1000000000}\n", ""))
    campaign_file = str(campaign_file)
    runs = planned(campaign_file)
    assert len(runs) == 5 * 3
    folder = str(tmp_path / "results")
    written = campaign_ok("run", campaign_file, "--results", folder, "--engine", "slurm", "--solve", SOLVE,
                          "--slurm-option=--partition=short").stdout.split()
    array, merge, submit = (os.path.join(folder, name) for name in ("campaign.sbatch", "merge.sbatch", "submit.sh"))
    assert written == [array, merge, submit]

    def sbatch_lines(path):
        with open(path) as source:
            lines = source.read().splitlines()
        return [line for line in lines if line.startswith("#SBATCH")], [line for line in lines if line.startswith("exec ")]

    options, commands = sbatch_lines(array)
    assert "#SBATCH --array=0-14" in options and "#SBATCH --partition=short" in options
    assert "#SBATCH --mem=1280M" in options and "#SBATCH --time=3" in options
    launcher = os.path.realpath(CAMPAIGN)
    assert [shlex.split(command) for command in commands] == [
        ["exec", launcher, "run-one", campaign_file, "--id", "$SLURM_ARRAY_TASK_ID", "--results", folder,
         "--solve", SOLVE]]
    _, merge_commands = sbatch_lines(merge)
    assert [shlex.split(command) for command in merge_commands] == [
        ["exec", launcher, "merge", campaign_file, "--results", folder]]
    with open(submit) as source:
        submit_text = source.read()
    assert f"array1=$(sbatch --parsable {array})" in submit_text and f"afterany:${{array1%%;*}}\" {merge}" in submit_text

    def array_task(index, script=array):
        done = subprocess.run(["bash", script], env=dict(os.environ, SLURM_ARRAY_TASK_ID=str(index)),
                              capture_output=True, text=True)
        assert done.returncode == 0, done.stdout + done.stderr
        return done.stdout

    for index in (0, 1, 2, 7):
        array_task(index)
    assert "has its row already" in array_task(7)
    # The merge of an unfinished array names what is missing; the script written again holds only that.
    unfinished = subprocess.run(["bash", merge], capture_output=True, text=True)
    assert unfinished.returncode == 1 and "run 3 has no row" in unfinished.stderr
    campaign_ok("run", campaign_file, "--results", folder, "--engine", "slurm", "--solve", SOLVE)
    options, _ = sbatch_lines(array)
    assert "#SBATCH --array=3-6,8-14" in options
    # A cluster whose arrays index at most 0-3 gets one array per block of ids, each task adding its offset.
    split = campaign_ok("run", campaign_file, "--results", folder, "--engine", "slurm", "--solve", SOLVE,
                        "--slurm-max-array-size", "4").stdout.split()
    arrays = [os.path.join(folder, f"campaign-{k}.sbatch") for k in range(1, 5)]
    assert split == arrays + [merge, submit] and not os.path.exists(array)
    expected = [(0, "3", [3]), (4, "0-2", [4, 5, 6]), (8, "0-3", [8, 9, 10, 11]), (12, "0-2", [12, 13, 14])]
    with open(submit) as source:
        submit_text = source.read()
    assert f"afterany:${{array1%%;*}}:${{array2%%;*}}:${{array3%%;*}}:${{array4%%;*}}\" {merge}" in submit_text
    for script, (offset, indices, ids) in zip(arrays, expected):
        options, commands = sbatch_lines(script)
        assert f"#SBATCH --array={indices}" in options
        for run_id in ids:
            array_task(run_id - offset, script)
        assert (offset == 0) == ("$((" not in commands[0])
    merged = subprocess.run(["bash", merge], capture_output=True, text=True)
    assert merged.returncode == 0, merged.stderr

    rows = assert_every_id_once(folder, campaign_file)
    local = str(tmp_path / "local")
    campaign_ok("run", campaign_file, "--results", local, "--solve", SOLVE)
    assert_same_rows(rows, results_rows(local))
    check_plans(folder, rows)
    assert_same_plans(folder, local, rows)
    out_of_range = campaign("run-one", campaign_file, "--id", "15", "--results", folder, "--solve", SOLVE)
    assert out_of_range.returncode == 2 and "0 to 14" in out_of_range.stderr


STUBS = [
    # (the solver's script, outcome, reason)
    ("exec sleep 1000", "timeout", "killed after 0.3 s"),
    ("kill -SEGV $$", "crash", "ended by SIGSEGV"),
    ("echo 'pushplan-solve: the statistics cannot be written' >&2; exit 101", "error",
     "pushplan-solve: the statistics cannot be written"),
]


@pytest.mark.parametrize("script, outcome, reason", STUBS)
def test_run_without_a_row_from_its_solver_is_recorded(tmp_path, script, outcome, reason):
    stub = tmp_path / "solver"
    stub.write_text("#!/bin/sh\n" + script + "\n")
    stub.chmod(0o755)
    campaign_file = tmp_path / "one.yaml"
    campaign_file.write_text(f"bench: {BENCH}\nproblems:\n  - folder: {BENCH}/suites/stress\n    filter: empty-8-8\n"
                             "solvers:\n  - solver: exact\nkill_after: 0.3\n")
    folder = str(tmp_path / "results")
    campaign_ok("run", str(campaign_file), "--results", folder, "--solve", str(stub))
    [row] = results_rows(folder)
    assert (row["run"], row["instance"], row["solver"], row["robots"]) == ("0", "empty-8-8_r6_p75_cross_s600",
                                                                            "exact", "6")
    assert (row["outcome"], row["reason"], row["nodes"], row["sum_of_costs"]) == (outcome, reason, "", "")
    assert float(row["wall_seconds"]) >= 0


def test_report_writes_its_table_and_plots(local_results, tmp_path):
    out = str(tmp_path / "report")
    campaign_ok("report", local_results, "-o", out)
    with open(os.path.join(out, "report.md")) as source:
        text = source.read()
    rows = results_rows(local_results)
    for config in ("exact", "fleet", "slow"):
        group = [row for row in rows if row["config"] == config]
        solved = [row for row in group if row["outcome"] == "plan"]
        bounded = [row for row in solved if row["lower_bound"]]
        bound = sum(int(row["lower_bound"]) for row in bounded)
        # The slow runs spend their whole time limit improving, which leaves no time for the bound.
        ratio = f"{sum(int(row['sum_of_costs']) for row in bounded) / bound:.3f}" if bound else ""
        line = next(line for line in text.splitlines() if line.startswith(f"| {config} |"))
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        assert cells[1:3] == [str(len(group)), str(len(solved))] and cells[4] == ratio, line
    by_six = [row for row in rows if row["robots"] == "6"]
    assert "## By robots" in text
    assert f"| 6 | {len(by_six)} | {sum(row['outcome'] == 'plan' for row in by_six)} |" in text
    import matplotlib.image
    for name in ("success.png", "time.png"):
        picture = matplotlib.image.imread(os.path.join(out, name))
        assert picture.shape[0] > 100 and picture.shape[1] > 100


def test_example_campaign_reads_alike_in_yaml_and_toml_and_is_the_readmes():
    yaml_runs = planned(os.path.join(EXAMPLES, "campaign.yaml"))
    assert planned(os.path.join(EXAMPLES, "campaign.toml")) == yaml_runs
    assert [run[0] for run in yaml_runs] == [str(n) for n in range(len(yaml_runs))]
    with open(os.path.join(EXAMPLES, "..", "README.md")) as source:
        section = source.read().split("\n## Campaigns\n", 1)[1]
    with open(os.path.join(EXAMPLES, "campaign.yaml")) as source:
        assert section.split("```yaml\n", 1)[1].split("```", 1)[0] == source.read()
    assert f"# {len(yaml_runs)} lines" in section


REFUSALS = [
    # (a change to the test campaign, the words of the refusal)
    (("plans: true", "plans: true\nthreads: 4"), "unknown key 'threads'"),
    (("  - name: exact\n    solver: exact\n", "  - name: exact\n    solver: exact\n    seeds: [1]\n"),
     "solvers[0].seeds: only the fleet solver takes a seed"),
    (("{improve: true, budget: 1000000000}", "{time-limit: 3}"), "'time-limit' is set by the campaign itself"),
    (("filter: empty-8-8", "filter: no-such-name"), "holds no problem"),
    (("generator: gen_solvable", "generator: gen_other"), "'gen_other' is none of"),
    (("robots: [2, 3]", "robots: [2, 0]"), "robots: '0' is not a whole number of at least 1"),
]


@pytest.mark.parametrize("change, words", REFUSALS)
def test_campaign_file_that_cannot_be_used_is_refused(tmp_path, change, words):
    text = TEST_CAMPAIGN.format(bench=BENCH)
    assert change[0] in text
    path = tmp_path / "bad.yaml"
    path.write_text(text.replace(change[0], change[1]))
    refused = campaign("plan", str(path))
    assert refused.returncode == 2 and words in refused.stderr and refused.stdout == "", refused.stderr


if __name__ == "__main__":
    sys.exit(pytest.main([__file__, "-q", "-p", "no:cacheprovider"]))
