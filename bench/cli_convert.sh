#!/usr/bin/env bash
# Whole-process figures of `tavelo convert` against `cp` of the same files in the same
# run: a 1,000,000-stitch DST to EXP, and the PES made of it to DST. Prints the median
# wall time of each (over RUNS runs, default 9), the ratio to cp and the peak memory.
#   bench/cli_convert.sh [build/src/tavelo]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tavelo="${1:-$here/../build/src/tavelo}"
runs="${RUNS:-9}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A DST of 1,000,000 stitch records: rows of 2 mm stitches, 0.1 mm apart, in four colours, written here
# by the format's plain rules (512-byte header, 3-byte records, the end record).
python3 - "$work/big.dst" <<'PY'
import sys
# Balanced ternary: which byte and bits carry +w and -w of each weight, for x and y.
X = {1: (0, 0x01, 0x02), 3: (1, 0x01, 0x02), 9: (0, 0x04, 0x08), 27: (1, 0x04, 0x08), 81: (2, 0x04, 0x08)}
Y = {1: (0, 0x80, 0x40), 3: (1, 0x80, 0x40), 9: (0, 0x20, 0x10), 27: (1, 0x20, 0x10), 81: (2, 0x20, 0x10)}
def rec(dx, dy):
    out = [0, 0, 0x03]
    for v, table in ((dx, X), (dy, Y)):
        for weight in (1, 3, 9, 27, 81):
            r = v % 3
            v //= 3
            if r == 2:
                r = -1
                v += 1
            byte, plus, minus = table[weight]
            if r == 1: out[byte] |= plus
            if r == -1: out[byte] |= minus
        assert v == 0
    return bytes(out)
stitches = 1_000_000
body = bytearray()
fwd, back, up = rec(20, 0), rec(-20, 0), rec(0, 1)
n = 0
while n < stitches:
    if n and n % 250_000 == 0:
        body += bytes([0, 0, 0xC3])
    body += up if n % 50 == 0 else (fwd if (n // 50) % 2 == 0 else back)
    n += 1
body += bytes([0, 0, 0xF3])
head = f"LA:BENCH          \rST:{stitches:7d}\rCO:{3:3d}\r+X: 1000\r-X:    0\r+Y: 2000\r-Y:    0\rAX:+    0\rAY:+    0\rMX:+    0\rMY:+    0\rPD:******\r\x1a"
head = head.encode().ljust(512, b" ")
open(sys.argv[1], "wb").write(head + body)
PY
"$tavelo" convert "$work/big.dst" "$work/big.pes" >/dev/null

# Median wall seconds and the largest peak resident set (KiB) of RUNS runs of a command.
measure() {
  local times=() peak=0 line t m
  for _ in $(seq "$runs"); do
    line="$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -1)"
    t="${line% *}"; m="${line#* }"
    times+=("$t"); [ "$m" -gt "$peak" ] && peak="$m"
  done
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")" "$peak"
}

printf '%-22s %10s %10s %8s %12s\n' case "tavelo s" "cp s" ratio "peak MiB"
for case in "dst exp" "pes dst"; do
  set -- $case
  in="$work/big.$1"
  read -r tt tm < <(measure "$tavelo" convert "$in" "$work/out.$2")
  read -r ct _ < <(measure cp "$in" "$work/copy.$1")
  ratio="$(python3 -c "print(f'{$tt / max($ct, 0.005):.1f}')")"
  printf '%-22s %10s %10s %8s %12s\n' "$1 -> $2 ($(stat -c %s "$in") B)" "$tt" "$ct" "${ratio}x" \
    "$(python3 -c "print(f'{$tm / 1024:.1f}')")"
done
