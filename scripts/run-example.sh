#!/usr/bin/env bash
# Builds the planner and runs it on one problem (default: the corridor push).
set -euo pipefail
cd "$(dirname "$0")/.."
problem=${1:-examples/corridor-push.json}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target pushplan >/dev/null
build/release/pushplan <"$problem"
