"""pip installs the Python module from the source folder into a scratch
folder, building it afresh for the interpreter that runs this test, and the
installed module plans the crossing example to the planner's own bytes.
usage: pip_install_test.py SOURCE_DIR SCRATCH_DIR"""
import os
import pathlib
import shutil
import subprocess
import sys

source, scratch = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
shutil.rmtree(scratch, ignore_errors=True)
site = scratch / "site"
environment = dict(os.environ, PUSHPLAN_JOBS=os.environ.get("PUSHPLAN_JOBS", "2"))
subprocess.run([sys.executable, "-m", "pip", "install", "--no-deps", "--no-cache-dir", "--target", str(site),
                str(source / "python")], check=True, env=environment)

program = """
import json, sys, pushplan
answer = pushplan.plan(open(sys.argv[1]).read())
print(pushplan.__file__)
print(json.dumps({"results": answer["results"]}, separators=(",", ":")))
"""
run = subprocess.run([sys.executable, "-c", program, str(source / "examples" / "crossing.json")], cwd=scratch,
                     env=dict(os.environ, PYTHONPATH=str(site)), capture_output=True, text=True, check=True)
where, printed = run.stdout.splitlines()
if pathlib.Path(where).parent != site:
    sys.exit("pushplan was imported from %s, not from the installed %s" % (where, site))
expected = (source / "examples" / "crossing.out").read_text()
if printed + "\n" != expected:
    sys.exit("the installed module planned\n%s\ninstead of\n%s" % (printed, expected))
shutil.rmtree(scratch)
print("pip installed pushplan for %s and it plans the crossing example" % sys.version.split()[0])
