#!/usr/bin/env bash
# Builds and runs every test: the release build, the same tests under the
# address and undefined-behaviour sanitizers, the fuzz targets over their seed
# corpora and a short fresh fuzzing run of each, then one summary line per
# stage. With --quick, only the release build and its tests. PUSHPLAN_JOBS
# sets the parallel jobs (default: every processor), PUSHPLAN_FUZZ_SECONDS the
# length of each fuzzing run (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  *)
    echo "usage: scripts/test.sh [--quick]" >&2
    exit 2
    ;;
esac

scripts/install-deps.sh

jobs=${PUSHPLAN_JOBS:-$(nproc)}
fuzz_seconds=${PUSHPLAN_FUZZ_SECONDS:-60}
summary=()
failures=0

record() {  # stage, outcome, what was counted, seconds
  summary+=("$(printf '%-22s %-8s %-16s %6d s' "$1" "$2" "$3" "$4")")
  [ "$2" = passed ] || failures=$((failures + 1))
}

# ctest's own count from its closing line, "N% tests passed, F tests failed out of T".
ctest_count() {  # log file
  local total failed
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$1" | tail -n 1)
  failed=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of.*/\1/p' "$1" | tail -n 1)
  if [ -z "$total" ]; then
    echo "no tests run"
  elif [ "$failed" = 0 ]; then
    echo "$total tests"
  else
    echo "$failed of $total failed"
  fi
}

# Every stage runs even after another failed, so that the summary covers them all;
# the commands are chained with && since set -e does not hold inside an if.
run_build() {  # stage, build folder under build/, then cmake options
  local stage=$1 dir=build/$2 start=$SECONDS outcome=failed count="not built" log
  shift 2
  log=$(mktemp)
  echo "== $stage: $dir =="
  if cmake -S . -B "$dir" -G Ninja "$@" >/dev/null && cmake --build "$dir" -j "$jobs"; then
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" | tee "$log" && outcome=passed
    count=$(ctest_count "$log")
  fi
  rm -f "$log"
  record "$stage" "$outcome" "$count" $((SECONDS - start))
  [ "$outcome" = passed ]
}

# A short fresh run on a scratch copy of the target's corpus, so that the
# repository's seeds stay as committed; a crash is kept in fuzz/artifacts/.
run_fuzz_target() {  # target name
  local name=$1 start=$SECONDS outcome=failed scratch log runs
  echo "== fuzz run: $name for $fuzz_seconds s =="
  scratch=$(mktemp -d)
  log=$(mktemp)
  mkdir -p fuzz/artifacts
  cp -r "fuzz/corpus/$name/." "$scratch/"
  "build/fuzz/$name" -max_total_time="$fuzz_seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="fuzz/artifacts/$name-" "$scratch" >"$log" 2>&1 && outcome=passed
  if [ "$outcome" = passed ]; then tail -n 12 "$log"; else tail -n 60 "$log"; fi
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log")
  rm -rf "$scratch" "$log"
  record "fuzz $name" "$outcome" "${runs:-no} runs" $((SECONDS - start))
}

run_build release release -DCMAKE_BUILD_TYPE=Release || true
if [ "$quick" = 0 ]; then
  run_build sanitize sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPUSHPLAN_SANITIZE=ON || true
  # The fuzz build's tests are the seed corpora, one per target; fresh runs follow only when they pass.
  seeds_passed=0
  CC=clang CXX=clang++ run_build "fuzz seeds" fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPUSHPLAN_FUZZ=ON &&
    seeds_passed=1
  for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    if [ "$seeds_passed" = 1 ]; then
      run_fuzz_target "$name"
    else
      record "fuzz $name" skipped "seeds failed" 0
    fi
  done
fi

echo "== summary =="
printf '%s\n' "${summary[@]}"
[ "$failures" = 0 ]
