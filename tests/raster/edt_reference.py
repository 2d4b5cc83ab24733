"""Reference distances for the exact Euclidean distance transform, from scipy.

Random masks of a few sizes and densities; for each, scipy's distance_transform_edt of the
mask itself (the grid's edge is no background) and of the mask framed by one clear cell
(the edge is background), the frame cropped off again.

Written and checked through tests/support/reference.py:
  tests/support/reference.py tests/raster/edt_reference.py OUT

Format per case: "mask W H", H rows of 0/1, then "edge H" rows and "framed H" rows of
distances (float64 repr), in row order.
"""
import random

LIBRARY = "scipy"


def masks():
    rng = random.Random(20261217)
    out = []
    for w, h, p in [(7, 5, 0.7), (16, 9, 0.85), (23, 17, 0.93), (31, 2, 0.6), (1, 12, 0.8), (40, 40, 0.97)]:
        rows = [[1 if rng.random() < p else 0 for _ in range(w)] for _ in range(h)]
        rows[rng.randrange(h)][rng.randrange(w)] = 0  # at least one target without the frame
        out.append((w, h, rows))
    return out


def text():
    import numpy as np
    from scipy.ndimage import distance_transform_edt

    lines = []
    for w, h, rows in masks():
        m = np.array(rows, dtype=np.uint8)
        lines.append(f"mask {w} {h}")
        lines += ["".join(str(v) for v in r) for r in rows]
        plain = distance_transform_edt(m)
        framed = distance_transform_edt(np.pad(m, 1))[1:-1, 1:-1]
        for name, d in (("edge", plain), ("framed", framed)):
            lines.append(f"{name} {h}")
            lines += [" ".join(repr(float(v)) for v in r) for r in d]
    return "\n".join(lines) + "\n"
