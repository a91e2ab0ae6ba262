"""The engines that carry out runs: local (threads on this machine, each run a pushplan-solve
process of its own) and dask (one task a run on a Dask distributed cluster, its result gathered
here). Both hand every finished run to record(run, result) in this process, and only runs that
ended by themselves: a run that is stopped by an interruption gives nothing, so that a later
`run` does it again. A run whose worker was lost is the scheduler's to give to another worker."""

import signal
import threading
import uuid
from concurrent.futures import ThreadPoolExecutor, as_completed

import solve_run
from campaign_file import solve_arguments
from problems import ProblemError, problem_text
from solve_run import STATS_COLUMNS


def prepared(campaign, results, run, solve):
    """The run's order for solve_run.execute_run, or, when its problem cannot be had, its result."""
    try:
        text = problem_text(results, run.instance)
    except ProblemError as error:
        row = dict.fromkeys(STATS_COLUMNS, "")
        row.update(instance=run.instance.name, solver=run.solver, outcome="error", reason=str(error))
        return None, {"row": row, "plan": None}
    return {"solve": solve, "instance": run.instance.name, "problem_text": text, "solver": run.solver,
            "arguments": solve_arguments(run), "kill_after": run.kill_after, "want_plan": campaign.plans}, None


class Interrupted(Exception):
    pass


def _raise_interrupted(signum, frame):
    raise Interrupted(signal.Signals(signum).name)


def stop_on_signals():
    """SIGTERM and SIGHUP end a campaign as Ctrl-C does, through the same clean-up."""
    for number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, _raise_interrupted)


def run_local(campaign, results, runs, solve, jobs, record):
    stop = threading.Event()
    lock = threading.Lock()
    live = set()

    def started(process):
        with lock:
            live.add(process)
            if stop.is_set():
                process.kill()

    def one(run):
        if stop.is_set():
            return
        order, result = prepared(campaign, results, run, solve)
        if order is not None:
            result = solve_run.execute_run(order, on_start=started)
        if not stop.is_set():
            record(run, result)

    pool = ThreadPoolExecutor(max_workers=jobs)
    try:
        for future in as_completed([pool.submit(one, run) for run in runs]):
            future.result()
    except BaseException:
        stop.set()
        with lock:
            for process in live:
                process.kill()
        pool.shutdown(wait=True, cancel_futures=True)
        raise
    pool.shutdown(wait=True)
    return []


def run_dask(campaign, results, runs, solve, scheduler, record):
    """Returns the runs that did not finish (their tasks failed, e.g. each worker they were given
    to died), with why."""
    import cloudpickle
    from distributed import Client
    from distributed import as_completed as dask_completed

    # The workers need neither this folder nor its modules: the task goes to them by value.
    cloudpickle.register_pickle_by_value(solve_run)
    client = Client(scheduler, timeout="60s")
    unfinished = []
    try:
        # A bounded window of tasks in flight keeps the problems' texts out of the scheduler's memory.
        window = max(64, 4 * sum(client.nthreads().values()))
        pending = iter(runs)
        in_flight = {}
        tasks = dask_completed()
        token = uuid.uuid4().hex[:8]

        def submit_next():
            for run in pending:
                order, result = prepared(campaign, results, run, solve)
                if order is None:
                    record(run, result)
                    continue
                future = client.submit(solve_run.execute_run, order, key=f"pushplan-run-{run.id}-{token}",
                                       pure=False)
                in_flight[future.key] = run
                tasks.add(future)
                return

        for _ in range(window):
            submit_next()
        for future in tasks:
            run = in_flight.pop(future.key)
            try:
                result = future.result()
            except Exception as error:  # the task's own failure or the loss of its workers, told by Dask
                unfinished.append((run, f"{type(error).__name__}: {error}"))
            else:
                record(run, result)
            future.release()
            submit_next()
    finally:
        client.close()
    return unfinished
