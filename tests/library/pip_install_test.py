"""pip installs the Python module from the source folder as the README says:
into a virtual environment made by Debian's own interpreter (whose pip
refuses to install outside one), building it afresh for that environment's
interpreter; the installed module plans the crossing example to the
planner's own bytes.
usage: pip_install_test.py SOURCE_DIR SCRATCH_DIR"""
import os
import pathlib
import shutil
import subprocess
import sys

source, scratch = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
shutil.rmtree(scratch, ignore_errors=True)
scratch.mkdir(parents=True)
# Debian's interpreter where there is one, as a new user has it; otherwise the one running the test.
system = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
environment = scratch / "env"
subprocess.run([system, "-m", "venv", str(environment)], check=True)
python = environment / "bin" / "python3"
build_environment = dict(os.environ, PUSHPLAN_JOBS=os.environ.get("PUSHPLAN_JOBS", "2"))
build_environment.pop("PYTHONPATH", None)
subprocess.run([str(environment / "bin" / "pip"), "install", "--no-cache-dir", str(source / "python")], check=True,
               env=build_environment, cwd=source)

program = """
import json, sys, pushplan
answer = pushplan.plan(open(sys.argv[1]).read())
print(pushplan.__file__)
print(json.dumps({"results": answer["results"]}, separators=(",", ":")))
"""
clean = {name: value for name, value in os.environ.items() if name != "PYTHONPATH"}
run = subprocess.run([str(python), "-c", program, str(source / "examples" / "crossing.json")], cwd=scratch,
                     env=clean, capture_output=True, text=True, check=True)
where, printed = run.stdout.splitlines()
if not pathlib.Path(where).resolve().is_relative_to(environment.resolve()):
    sys.exit("pushplan was imported from %s, not from the environment %s" % (where, environment))
expected = (source / "examples" / "crossing.out").read_text()
if printed + "\n" != expected:
    sys.exit("the installed module planned\n%s\ninstead of\n%s" % (printed, expected))
shutil.rmtree(scratch)
print("pip installed pushplan into a virtual environment of %s and it plans the crossing example" % system)
