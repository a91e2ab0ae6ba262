#!/usr/bin/env bash
# Builds and runs every test: the release build, the same tests under the
# address and undefined-behaviour sanitizers, and the fuzz targets over their
# seed corpora.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
run_build() {  # name, then cmake options
  local name=$1
  shift
  cmake -S . -B "build/$name" -G Ninja "$@" >/dev/null
  cmake --build "build/$name" -j "$jobs"
  ctest --test-dir "build/$name" --output-on-failure -j "$jobs"
}

run_build release -DCMAKE_BUILD_TYPE=Release
run_build sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPUSHPLAN_SANITIZE=ON
CC=clang CXX=clang++ run_build fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPUSHPLAN_FUZZ=ON
