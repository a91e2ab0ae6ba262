#!/usr/bin/env bash
# Builds the planner and its companion programs (pushplan-check, pushplan-view,
# pushplan-import, pushplan_bench) and runs the planner on one problem (default:
# the corridor push). A relative path is taken from the caller's folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
problem=${1:-$root/examples/corridor-push.json}
if [ ! -f "$problem" ]; then
  echo "run-example.sh: no problem file $problem" >&2
  exit 2
fi
problem=$(cd "$(dirname "$problem")" && pwd)/$(basename "$problem")
cd "$root"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target pushplan pushplan-check pushplan-view pushplan-import pushplan_bench >/dev/null
build/release/pushplan <"$problem"
