#!/usr/bin/env bash
# Measures the README's Limits table: wall time and peak memory of the planner
# on each input of limit_inputs.py, each run bounded by a time limit.
#   bench/limits.sh [PLANNER] [SECONDS]
set -euo pipefail
planner=${1:-build/release/pushplan}
limit=${2:-600}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 "$(dirname "$0")/limit_inputs.py" "$dir"
printf '%-18s %10s %12s %6s %s\n' input wall_s peak_MB exit output
for input in big-input deep-nesting grid-2000 idle-10000 push-1000; do
  set +e
  /usr/bin/time -f '%e %M' -o "$dir/time" timeout "$limit" "$planner" <"$dir/$input.json" >"$dir/out" 2>"$dir/err"
  status=$?
  set -e
  read -r wall kb <"$dir/time" || true
  printf '%-18s %10s %12.1f %6s %s\n' "$input" "$wall" "$(awk -v kb="${kb:-0}" 'BEGIN{print kb/1024}')" "$status" \
    "$(head -c 60 "$dir/out")$(head -c 60 "$dir/err")"
done
