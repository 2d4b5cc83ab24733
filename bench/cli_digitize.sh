#!/usr/bin/env bash
# Whole-process figure of `tavelo digitize` of the sample logo drawn at 1000 x 1000 px to a
# DST, on two cores (the CI machine's): the median wall time over RUNS runs (default 5) and
# the peak memory.
#   bench/cli_digitize.sh [build/src/tavelo]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tavelo="${1:-$here/../build/src/tavelo}"
runs="${RUNS:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$here/../scripts/draw-logo.py" 1000 "$work/logo.png"
# The library is read from the data folder; keep the person's own out of the runs.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"

times=() peak=0
for _ in $(seq "$runs"); do
  line="$(/usr/bin/time -f '%e %M' taskset -c 0,1 "$tavelo" digitize "$work/logo.png" "$work/out.dst" 2>&1 >/dev/null | tail -1)"
  times+=("${line% *}"); m="${line#* }"; [ "$m" -gt "$peak" ] && peak="$m"
done
median="$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")"
"$tavelo" digitize "$work/logo.png" "$work/out.dst"
printf 'digitize 1000x1000 px logo -> DST: median %s s over %s runs, peak %s MiB\n' "$median" "$runs" \
  "$(python3 -c "print(f'{$peak / 1024:.1f}')")"
