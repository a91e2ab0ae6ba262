#!/usr/bin/env bash
# Builds the planner and every companion program (pushplan-solve, pushplan-check,
# pushplan-view, pushplan-import, pushplan-run, pushplan_bench; pushplan-campaign's
# launcher is made when the build is configured) and runs the planner on one
# problem (default: the corridor push). A relative path is taken from the
# caller's folder. The build's progress goes to standard error, one line a step,
# so that standard output holds the planner's output alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
problem=${1:-$root/examples/corridor-push.json}
if [ ! -f "$problem" ]; then
  echo "run-example.sh: no problem file $problem" >&2
  exit 2
fi
problem=$(cd "$(dirname "$problem")" && pwd)/$(basename "$problem")
cd "$root"
echo "run-example.sh: configuring build/release" >&2
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
echo "run-example.sh: building pushplan and its companion programs (a few minutes the first time)" >&2
# Ninja rewrites its progress line in place on a terminal; piped, it prints one line a step.
cmake --build build/release --target pushplan pushplan-solve pushplan-check pushplan-view pushplan-import \
  pushplan-run pushplan_bench 2>&1 | cat >&2
echo "run-example.sh: planning $problem" >&2
build/release/pushplan <"$problem"
