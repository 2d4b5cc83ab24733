#!/usr/bin/env python3
"""Reference widths for the smooth width profile, from scipy's monotone cubic (PCHIP).

PCHIP and the width profile agree on the slopes at interior stops when the stops are
equally spaced (both take the harmonic mean of the neighbouring secants, or 0 where the
profile turns); they differ at the two end stops, where the profile is flat by design.
So only segments between two interior stops are written: for k stops at i/(k-1), the
segments [1, 2] ... [k-3, k-2].

  pchip_reference.py OUT        writes the values
  pchip_reference.py --check F  exits 0 when F holds what scipy gives, 1 when not,
                                77 (skipped) when scipy is not installed
Format: a line "stops w0 w1 ..." per case, then one "t width" line per sample.
"""
import random
import sys

CASES = [
    [2.0, 4.0, 3.0, 5.0],
    [1.0, 2.0, 4.0, 8.0, 9.0],
    [3.0, 1.0, 1.0, 4.0, 2.0, 6.0],
    [5.0, 4.0, 2.5, 2.0, 1.0, 0.5, 0.4],
    [2.0, 3.0, 3.0, 3.0, 2.0],
    [0.5, 6.0, 0.8, 5.5, 1.2, 4.0],
]


def cases():
    rng = random.Random(20261217)
    out = [list(c) for c in CASES]
    for _ in range(8):
        k = rng.randint(4, 9)
        out.append([round(rng.uniform(0.3, 8.0), 3) for _ in range(k)])
    return out


def text():
    from scipy.interpolate import PchipInterpolator

    lines = []
    for widths in cases():
        k = len(widths)
        at = [i / (k - 1) for i in range(k)]
        f = PchipInterpolator(at, widths)
        lines.append("stops " + " ".join(repr(w) for w in widths))
        for seg in range(1, k - 2):
            for j in range(1, 8):
                t = at[seg] + (at[seg + 1] - at[seg]) * j / 8.0
                lines.append(f"{t!r} {float(f(t))!r}")
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        try:
            import scipy  # noqa: F401
        except ImportError:
            print("scipy is not installed; nothing to compare")
            return 77
        with open(argv[2], encoding="utf-8") as f:
            stored = f.read()
        if stored != text():
            print(f"{argv[2]} is not what scipy gives; regenerate it with {argv[0]} {argv[2]}")
            return 1
        return 0
    if len(argv) == 2:
        with open(argv[1], "w", encoding="utf-8") as f:
            f.write(text())
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
