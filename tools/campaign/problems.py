"""The problem document of a run: a folder's file as it is, or a generated one, made once into the
results folder's problems/ by the bench kit's generator (deterministic for its seed, so two
machines that make one at the same time write the same bytes) and read from there after."""

import os
import subprocess
import sys

from results import write_whole


class ProblemError(Exception):
    pass


def problem_path(results, instance):
    if not instance.generate:
        return instance.source
    return os.path.join(results, "problems", instance.name + ".json")


def problem_text(results, instance):
    """The document's text; raises ProblemError with the reader's or the generator's words."""
    path = problem_path(results, instance)
    if instance.generate and not os.path.exists(path):
        made = subprocess.run([sys.executable, instance.source, *instance.generate], stdin=subprocess.DEVNULL,
                              capture_output=True, text=True)
        if made.returncode != 0:
            lines = [line for line in made.stderr.splitlines() if line.strip()]
            raise ProblemError(f"{os.path.basename(instance.source)} failed: "
                               + (lines[-1].strip() if lines else f"exit status {made.returncode}"))
        write_whole(path, made.stdout)
    try:
        with open(path, encoding="utf-8") as source:
            return source.read()
    except (OSError, UnicodeDecodeError) as error:
        raise ProblemError(f"{path} cannot be read: {error}") from None
