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

# A short fresh fuzzing run per target on top of the seeds, in a scratch copy
# of the corpus so that the repository's seeds stay as committed.
fuzz_seconds=${PUSHPLAN_FUZZ_SECONDS:-60}
for target in build/fuzz/*_fuzz; do
  name=$(basename "$target")
  scratch=$(mktemp -d)
  cp -r "fuzz/corpus/$name/." "$scratch/"
  "$target" -max_total_time="$fuzz_seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$scratch/" "$scratch" 2>&1 | tail -n 12
  rm -rf "$scratch"
done
