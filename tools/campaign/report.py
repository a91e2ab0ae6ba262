"""A campaign's report: for each axis that takes more than one value (the solver configuration
always), a table of its values with the runs, the runs solved (outcome plan), the median wall time
of all its runs and the sum of costs over the lower bound, summed over the solved runs that have
both; and two plots against the robots, one line per configuration: the share solved and the
median wall time. Written as report.md, success.png and time.png."""

import os
import statistics

AXES = (("config", "configuration"), ("set", "problem set"), ("map", "map"), ("robots", "robots"),
        ("time_limit", "time limit (s)"), ("memory_limit", "memory limit (MiB)"))


def _sort_key(value):
    try:
        return (0, float(value), value)
    except ValueError:
        return (1, 0.0, value)


def _figures(rows):
    times = [float(row["wall_seconds"]) for row in rows if row["wall_seconds"]]
    solved = [row for row in rows if row["outcome"] == "plan"]
    bounded = [row for row in solved if row["sum_of_costs"] and row["lower_bound"]]
    bound = sum(int(row["lower_bound"]) for row in bounded)
    return {"runs": len(rows), "solved": len(solved), "median": statistics.median(times) if times else None,
            "ratio": sum(int(row["sum_of_costs"]) for row in bounded) / bound if bound else None}


def _groups(rows, column):
    groups = {}
    for row in rows:
        groups.setdefault(row[column], []).append(row)
    return {value: groups[value] for value in sorted(groups, key=_sort_key)}


def tables(rows):
    """The report's text, Markdown tables one per axis."""
    lines = [f"# Campaign report: {len(rows)} runs", ""]
    for column, title in AXES:
        groups = _groups(rows, column)
        if column != "config" and len(groups) < 2:
            continue
        lines += [f"## By {title}", "", f"| {title} | runs | solved | median time (s) | sum of costs / lower bound |",
                  "|---|---|---|---|---|"]
        for value, group in groups.items():
            figures = _figures(group)
            median = "" if figures["median"] is None else f"{figures['median']:.3f}"
            ratio = "" if figures["ratio"] is None else f"{figures['ratio']:.3f}"
            lines.append(f"| {value or '-'} | {figures['runs']} | {figures['solved']} | {median} | {ratio} |")
        lines.append("")
    return "\n".join(lines)


def plots(rows, folder):
    """Writes success.png and time.png; returns their paths."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as pyplot

    paths = []
    for name, title, label, value in (
            ("success.png", "Runs solved", "share solved", lambda f: f["solved"] / f["runs"]),
            ("time.png", "Wall time", "median wall time (s)", lambda f: f["median"])):
        figure, axes = pyplot.subplots(figsize=(6.4, 4.2))
        for config, group in _groups(rows, "config").items():
            points = [(float(robots), value(_figures(by_robots)))
                      for robots, by_robots in _groups(group, "robots").items() if robots]
            points = [(x, y) for x, y in points if y is not None]
            axes.plot([x for x, _ in points], [y for _, y in points], marker="o", label=config)
        axes.set_title(title)
        axes.set_xlabel("robots")
        axes.set_ylabel(label)
        if name == "success.png":
            axes.set_ylim(-0.05, 1.05)
        axes.grid(True, alpha=0.3)
        axes.legend()
        figure.tight_layout()
        path = os.path.join(folder, name)
        figure.savefig(path, dpi=100)
        pyplot.close(figure)
        paths.append(path)
    return paths
