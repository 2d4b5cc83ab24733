"""Reference widths for the smooth width profile, from scipy's monotone cubic (PCHIP).

PCHIP and the width profile agree on the slopes at interior stops when the stops are
equally spaced (both take the harmonic mean of the neighbouring secants, or 0 where the
profile turns); they differ at the two end stops, where the profile is flat by design.
So only segments between two interior stops are written: for k stops at i/(k-1), the
segments [1, 2] ... [k-3, k-2].

Written and checked through tests/support/reference.py:
  tests/support/reference.py tests/stitch/profile/pchip_reference.py OUT

Format: a line "stops w0 w1 ..." per case, then one "t width" line per sample.
"""
import random

LIBRARY = "scipy"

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
