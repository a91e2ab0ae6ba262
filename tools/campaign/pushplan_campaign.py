"""pushplan-campaign: benchmark campaigns over many problems, solvers, seeds and limits, run on
this machine, on a Dask cluster or as a Slurm job array, one statistics row a run.
Exit statuses as EPILOG says."""

import argparse
import os
import shutil
import sys

import engines
import results as results_folder
import slurm
from campaign_file import CampaignError, read_campaign, run_key, run_line

EPILOG = """exit status: 0 every run has its row (or the report or scripts are written), 1 runs are
left without a row (a task Dask gave up on, a file that cannot be written, a scheduler out of
reach: run again to do them), 2 bad arguments, or a campaign file or results folder that cannot
be used, 130 interrupted (what was written stays; run again to resume)"""


class UsageError(Exception):
    pass


def _parser():
    parser = argparse.ArgumentParser(prog="pushplan-campaign", epilog=EPILOG,
                                     description="Benchmark campaigns of pushplan-solve, one statistics row a run.")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")

    plan = commands.add_parser("plan", help="list the runs, one line each with its id and axes")
    plan.add_argument("campaign", metavar="CAMPAIGN")

    run = commands.add_parser("run", help="do the runs that have no row yet", epilog=EPILOG)
    run.add_argument("campaign", metavar="CAMPAIGN")
    run.add_argument("--results", required=True, metavar="DIR")
    run.add_argument("--engine", choices=("local", "dask", "slurm"), default="local")
    run.add_argument("--jobs", type=int, default=1, metavar="N", help="local: runs at once (default 1)")
    run.add_argument("--scheduler", metavar="ADDRESS", help="dask: the scheduler, e.g. tcp://head:8786")
    run.add_argument("--slurm-option", action="append", default=[], metavar="OPTION",
                     help="slurm: one more #SBATCH line, e.g. --slurm-option=--partition=short")
    run.add_argument("--slurm-max-array-size", type=int, default=slurm.DEFAULT_MAX_ARRAY_SIZE, metavar="N",
                     help="slurm: the cluster's MaxArraySize; more runs are split into several arrays "
                          f"(default {slurm.DEFAULT_MAX_ARRAY_SIZE})")
    run.add_argument("--solve", metavar="PATH", help="pushplan-solve (default: the one beside this program)")

    one = commands.add_parser("run-one", help="do one run (a Slurm array task)", epilog=EPILOG)
    one.add_argument("campaign", metavar="CAMPAIGN")
    one.add_argument("--id", required=True, type=int, metavar="N")
    one.add_argument("--results", required=True, metavar="DIR")
    one.add_argument("--solve", metavar="PATH")

    merge = commands.add_parser("merge", help="gather the rows into results.csv; name the runs without one")
    merge.add_argument("campaign", metavar="CAMPAIGN")
    merge.add_argument("--results", required=True, metavar="DIR")

    report = commands.add_parser("report", help="tables and plots of a results folder")
    report.add_argument("results", metavar="DIR")
    report.add_argument("-o", "--output", metavar="DIR", help="where to write them (default: DIR)")
    return parser


def _solve_path(given, launcher):
    if given:
        path = given
    else:
        beside = os.path.join(os.path.dirname(os.path.realpath(launcher)), "pushplan-solve")
        path = beside if os.path.exists(beside) else shutil.which("pushplan-solve")
    if not path or not os.access(path, os.X_OK):
        raise UsageError(f"pushplan-solve {'at ' + given + ' ' if given else ''}cannot be run; give --solve PATH")
    return os.path.abspath(path)


def _recorder(results):
    def record(run, result):
        results_folder.write_run(results, run, result["row"], result["plan"])
    return record


def _finish(campaign, results, unfinished):
    written = set(results_folder.merge(results))
    missing = [run for run in campaign.runs if run.id not in written]
    reasons = dict((run.id, why) for run, why in unfinished)
    for run in missing:
        print(f"pushplan-campaign: run {run.id} has no row"
              + (f": {reasons[run.id]}" if run.id in reasons else ""), file=sys.stderr)
    print(f"{len(written)} of {len(campaign.runs)} runs in {os.path.join(results, 'results.csv')}")
    return 1 if missing else 0


def _run(arguments, launcher):
    campaign = read_campaign(arguments.campaign)
    results = os.path.abspath(arguments.results)
    solve = _solve_path(arguments.solve, launcher)
    results_folder.open_folder(results, [run_key(run) for run in campaign.runs])
    done = results_folder.done_ids(results)
    todo = [run for run in campaign.runs if run.id not in done]
    if arguments.engine == "slurm":
        if not todo:
            print(f"every run of {campaign.path} has its row in {results}")
            return 0
        if arguments.slurm_max_array_size < 1:
            raise UsageError("--slurm-max-array-size must be at least 1")
        launcher_path = os.path.realpath(launcher)
        for path in slurm.write_scripts(campaign, results, todo, launcher_path, solve, arguments.slurm_option,
                                        arguments.slurm_max_array_size):
            print(path)
        return 0
    results_folder.remove_leftovers(results)
    record = _recorder(results)
    engines.stop_on_signals()
    if arguments.engine == "dask":
        if not arguments.scheduler:
            raise UsageError("--engine dask needs --scheduler ADDRESS")
        unfinished = engines.run_dask(campaign, results, todo, solve, arguments.scheduler, record)
    else:
        if arguments.jobs < 1:
            raise UsageError("--jobs needs a whole number of at least 1")
        unfinished = engines.run_local(campaign, results, todo, solve, arguments.jobs, record)
    return _finish(campaign, results, unfinished)


def _run_one(arguments, launcher):
    campaign = read_campaign(arguments.campaign)
    if not 0 <= arguments.id < len(campaign.runs):
        raise UsageError(f"--id {arguments.id} is not a run of {arguments.campaign} (0 to {len(campaign.runs) - 1})")
    results = os.path.abspath(arguments.results)
    solve = _solve_path(arguments.solve, launcher)
    results_folder.open_folder(results, [run_key(run) for run in campaign.runs])
    run = campaign.runs[arguments.id]
    if run.id in results_folder.done_ids(results):
        print(f"run {run.id} has its row already")
        return 0
    engines.stop_on_signals()
    order, result = engines.prepared(campaign, results, run, solve)
    if order is not None:
        result = engines.solve_run.execute_run(order)
    results_folder.write_run(results, run, result["row"], result["plan"])
    print(f"run {run.id}: {result['row']['outcome']}")
    return 0


def _merge(arguments):
    campaign = read_campaign(arguments.campaign)
    results = os.path.abspath(arguments.results)
    results_folder.open_folder(results, [run_key(run) for run in campaign.runs])
    results_folder.remove_leftovers(results)
    return _finish(campaign, results, [])


def _report(arguments):
    import report
    rows = results_folder.read_rows(arguments.results)
    if not rows:
        raise results_folder.ResultsError(f"{arguments.results} holds no rows yet")
    folder = arguments.output or arguments.results
    os.makedirs(folder, exist_ok=True)
    text = report.tables(rows)
    results_folder.write_whole(os.path.join(folder, "report.md"), text)
    print(text)
    for path in [os.path.join(folder, "report.md")] + report.plots(rows, folder):
        print(path)
    return 0


def main(argv, launcher):
    arguments = _parser().parse_args(argv)
    try:
        if arguments.command == "plan":
            for run in read_campaign(arguments.campaign).runs:
                print(run_line(run))
            return 0
        if arguments.command == "run":
            return _run(arguments, launcher)
        if arguments.command == "run-one":
            return _run_one(arguments, launcher)
        if arguments.command == "merge":
            return _merge(arguments)
        return _report(arguments)
    except (CampaignError, UsageError, results_folder.ResultsError) as error:
        print(f"pushplan-campaign: {error}", file=sys.stderr)
        return 2
    except (KeyboardInterrupt, engines.Interrupted):
        print("pushplan-campaign: interrupted; what was written stays, run again to resume", file=sys.stderr)
        return 130
    except BrokenPipeError:
        return 0
    except OSError as error:
        # A folder that cannot be written, a scheduler that cannot be reached: what was written stays.
        print(f"pushplan-campaign: {error}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:], launcher=sys.argv[0]))
