"""A campaign file (YAML, or TOML by its .toml suffix) read into its runs: every combination of
its problems, solvers, solver seeds, time limits, memory limits and repetitions, in the order of
the file, numbered from 0. The same file gives the same runs and ids on every machine. A file that
cannot be used raises CampaignError with the key at fault; nothing is run."""

import os
import tomllib
from dataclasses import dataclass

GENERATORS = ("gen_solvable", "gen_instances")
# What the campaign itself gives pushplan-solve and the generators, so a campaign may not.
SOLVE_OWN = {"i", "o", "solver", "seed", "time-limit", "memory-limit", "stats", "quiet", "help"}
GENERATOR_OWN = {"map", "robots", "seed", "o", "output", "witness", "stats", "help"}

TOP_KEYS = {"name", "bench", "problems", "solvers", "time_limits", "memory_limits", "repetitions", "plans",
            "kill_after"}
FOLDER_KEYS = {"name", "folder", "filter"}
GENERATOR_KEYS = {"name", "generator", "maps", "robots", "seeds", "options"}
SOLVER_KEYS = {"name", "solver", "seeds", "options"}


KIND_NAMES = {int: "whole number", float: "number", str: "text", dict: "table"}


class CampaignError(Exception):
    pass


@dataclass(frozen=True)
class Instance:
    name: str  # the problem file's name without .json, unique in the campaign
    set: str  # the name of its entry under problems
    map: str  # a generated problem's map, else empty
    scenario: str  # a generated problem's generator seed, else empty
    source: str  # a folder's problem file, or the generator's script
    generate: tuple  # the generator's arguments (without its output); empty for a file
    key: str  # how the campaign file names it, the same on any machine


@dataclass(frozen=True)
class Run:
    id: int
    instance: Instance
    config: str  # the name of its entry under solvers
    solver: str  # exact or fleet
    seed: str  # the fleet's seed, empty for the exact solver
    options: tuple  # pushplan-solve's other options
    time_limit: str  # seconds, empty for none
    memory_limit: str  # MiB, empty for pushplan-solve's default
    repetition: int
    kill_after: float | None  # seconds after which the process is killed, None for never


@dataclass(frozen=True)
class Campaign:
    path: str
    name: str
    runs: tuple
    plans: bool  # keep every run's answer document


def number_text(value):
    """A number as the rows and ids write it: 1 rather than 1.0, never an exponent for a whole number."""
    if isinstance(value, int):
        return str(value)
    text = format(value, "g")
    return text if float(text) == value else repr(value)


def _fail(where, why):
    raise CampaignError(f"{where}: {why}")


def _table(value, where, allowed, required=()):
    if not isinstance(value, dict):
        _fail(where, "needs a table of keys")
    for key in value:
        if key not in allowed:
            _fail(where, f"unknown key '{key}' (known: {', '.join(sorted(allowed))})")
    for key in required:
        if key not in value:
            _fail(where, f"needs the key '{key}'")
    return value


def _list(value, where, kind, minimum=None):
    values = value if isinstance(value, list) else [value]
    if not values:
        _fail(where, "needs at least one value")
    for item in values:
        ok = isinstance(item, kind) and not isinstance(item, bool)
        if kind is float:
            ok = isinstance(item, (int, float)) and not isinstance(item, bool)
        if not ok or (minimum is not None and item < minimum):
            _fail(where, f"'{item}' is not a {KIND_NAMES[kind]}"
                  + (f" of at least {minimum}" if minimum is not None else ""))
    return values


def _text(value, where):
    if not isinstance(value, str) or not value:
        _fail(where, "needs a text")
    return value


def _options(value, where, own):
    """A table of options as command-line arguments: --key value, or --key alone for true."""
    arguments = []
    for key, item in _table(value or {}, where, allowed=set(value or {})).items():
        if key in own:
            _fail(where, f"'{key}' is set by the campaign itself")
        if item is True:
            arguments.append("--" + key)
        elif item is False:
            continue
        elif isinstance(item, (int, float, str)):
            arguments += ["--" + key, number_text(item) if not isinstance(item, str) else item]
        else:
            _fail(f"{where}.{key}", "needs a number, a text or true/false")
    return tuple(arguments)


def _read_document(path):
    try:
        with open(path, "rb") as source:
            data = source.read()
    except OSError as error:
        raise CampaignError(f"{path}: cannot be read: {error.strerror}") from None
    if path.endswith(".toml"):
        try:
            return tomllib.loads(data.decode("utf-8"))
        except (tomllib.TOMLDecodeError, UnicodeDecodeError) as error:
            raise CampaignError(f"{path}: {error}") from None
    import yaml
    try:
        return yaml.safe_load(data)
    except yaml.YAMLError as error:
        raise CampaignError(f"{path}: {error}") from None


def _folder_instances(entry, where, base):
    folder = os.path.join(base, _text(entry["folder"], where + ".folder"))
    keep = entry.get("filter", "")
    try:
        names = sorted(name for name in os.listdir(folder) if name.endswith(".json") and keep in name)
    except OSError as error:
        _fail(where + ".folder", f"{folder} cannot be read: {error.strerror}")
    if not names:
        _fail(where + ".folder", f"{folder} holds no problem (*.json){' with ' + repr(keep) if keep else ''}")
    set_name = entry.get("name") or os.path.basename(os.path.normpath(folder))
    return [Instance(name=name[:-5], set=set_name, map="", scenario="", source=os.path.join(folder, name),
                     generate=(), key=os.path.join(entry["folder"], name)) for name in names]


def _generated_instances(entry, where, base, bench):
    generator = entry["generator"]
    if generator not in GENERATORS:
        _fail(where + ".generator", f"'{generator}' is none of {', '.join(GENERATORS)}")
    if bench is None:
        _fail(where, "a generator needs the campaign's 'bench' folder")
    script = os.path.join(bench, "tools", generator + ".py")
    options = _options(entry.get("options"), where + ".options", GENERATOR_OWN)
    set_name = entry.get("name") or generator
    instances = []
    for map_name in [_text(item, where + ".maps") for item in _list(entry["maps"], where + ".maps", str)]:
        map_path = os.path.join(base, map_name) if map_name.endswith(".map") else \
            os.path.join(bench, "maps", map_name + ".map")
        short = os.path.basename(map_name)[:-4] if map_name.endswith(".map") else map_name
        for robots in _list(entry["robots"], where + ".robots", int, minimum=1):
            for seed in _list(entry["seeds"], where + ".seeds", int, minimum=0):
                arguments = ("--map", map_path, "--robots", str(robots), "--seed", str(seed)) + options
                key = " ".join((generator, map_name, str(robots), str(seed)) + options)
                instances.append(Instance(name=f"{set_name}_{short}_r{robots}_s{seed}", set=set_name,
                                          map=short, scenario=str(seed), source=script, generate=arguments,
                                          key=key))
    return instances


def _kill_after(given, time_limit):
    if given is not None:
        return float(given)
    return None if time_limit is None else time_limit * 1.5 + 10


def read_campaign(path):
    document = _read_document(path)
    top = _table(document, path, TOP_KEYS, required=("problems", "solvers"))
    base = os.path.dirname(os.path.abspath(path))
    bench = os.path.join(base, _text(top["bench"], "bench")) if "bench" in top else None

    instances = []
    for index, entry in enumerate(_list(top["problems"], "problems", dict)):
        where = f"problems[{index}]"
        if isinstance(entry, dict) and "folder" in entry:
            instances += _folder_instances(_table(entry, where, FOLDER_KEYS, ("folder",)), where, base)
        else:
            entry = _table(entry, where, GENERATOR_KEYS, ("generator", "maps", "robots", "seeds"))
            instances += _generated_instances(entry, where, base, bench)
    seen = {}
    for instance in instances:
        if instance.name in seen:
            _fail("problems", f"two problems are named {instance.name}: give their entries different names")
        seen[instance.name] = instance

    solvers = []
    for index, entry in enumerate(_list(top["solvers"], "solvers", dict)):
        where = f"solvers[{index}]"
        entry = _table(entry, where, SOLVER_KEYS, ("solver",))
        solver = entry["solver"]
        if solver not in ("exact", "fleet"):
            _fail(where + ".solver", f"'{solver}' is neither exact nor fleet")
        if "seeds" in entry and solver != "fleet":
            _fail(where + ".seeds", "only the fleet solver takes a seed")
        seeds = [str(seed) for seed in _list(entry["seeds"], where + ".seeds", int, minimum=0)] \
            if "seeds" in entry else [""]
        solvers.append((_text(entry.get("name", solver), where + ".name"), solver, seeds,
                        _options(entry.get("options"), where + ".options", SOLVE_OWN)))
    if len({name for name, _, _, _ in solvers}) != len(solvers):
        _fail("solvers", "two entries have one name: give each its own")

    time_limits = _list(top["time_limits"], "time_limits", float) if "time_limits" in top else [None]
    memory_limits = _list(top["memory_limits"], "memory_limits", int, 1) if "memory_limits" in top else [None]
    repetitions = _list(top.get("repetitions", 1), "repetitions", int, 1)
    if len(repetitions) != 1:
        _fail("repetitions", "needs one whole number")
    kill_after = top.get("kill_after")
    if kill_after is not None:
        _list(kill_after, "kill_after", float, 0)
    plans = top.get("plans", False)
    if not isinstance(plans, bool):
        _fail("plans", "needs true or false")

    runs = []
    for instance in instances:
        for config, solver, seeds, options in solvers:
            for seed in seeds:
                for time_limit in time_limits:
                    for memory_limit in memory_limits:
                        for repetition in range(repetitions[0]):
                            runs.append(Run(id=len(runs), instance=instance, config=config, solver=solver,
                                            seed=seed, options=options,
                                            time_limit="" if time_limit is None else number_text(time_limit),
                                            memory_limit="" if memory_limit is None else str(memory_limit),
                                            repetition=repetition,
                                            kill_after=_kill_after(kill_after, time_limit)))
    name = top.get("name") or os.path.splitext(os.path.basename(path))[0]
    return Campaign(path=os.path.abspath(path), name=_text(name, "name"), runs=tuple(runs), plans=plans)


def solve_arguments(run):
    """pushplan-solve's options for run, after --solver."""
    arguments = []
    if run.seed:
        arguments += ["--seed", run.seed]
    if run.time_limit:
        arguments += ["--time-limit", run.time_limit]
    if run.memory_limit:
        arguments += ["--memory-limit", run.memory_limit]
    return arguments + list(run.options)


def run_line(run):
    """The run as `plan` lists it: its id and axes."""
    return (f"{run.id}\tinstance={run.instance.name}\tconfig={run.config}\tsolver={run.solver}\tseed={run.seed}"
            f"\ttime_limit={run.time_limit}\tmemory_limit={run.memory_limit}\trepetition={run.repetition}")


def run_key(run):
    """Everything that makes the run what it is, paths as the campaign file writes them: two campaigns
    whose keys agree ran the same runs under the same ids."""
    return f"{run_line(run)}\tproblem={run.instance.key}\toptions={' '.join(run.options)}"
