#!/usr/bin/env python3
"""Opens the known job's stitch drawing and cut lines with an independent SVG reader.

Runs the sample writer (first argument) into a folder (second argument) and renders both
SVG files with rsvg-convert (librsvg); a file it refuses fails the check. Exits with 77,
which CTest reports as skipped, when rsvg-convert is not installed.
"""
import os
import shutil
import struct
import subprocess
import sys


def main(tool, folder):
    rsvg = shutil.which("rsvg-convert")
    if rsvg is None:
        print("rsvg-convert is not installed (Debian: librsvg2-bin); skipped")
        return 77
    subprocess.run([tool, folder], check=True)
    failures = []
    # The drawing is 34 x 24.5 mm and the cut lines 100 x 100 mm: at 96 dpi, 129 x 93
    # and 378 x 378 pixels.
    for name, size in (("sunrise.svg", (129, 93)), ("sunrise-cut-lines.svg", (378, 378))):
        out = os.path.join(folder, name + ".png")
        r = subprocess.run([rsvg, "--format=png", "-o", out, os.path.join(folder, name)],
                           capture_output=True, text=True)
        if r.returncode != 0:
            failures.append("%s: rsvg-convert failed: %s" % (name, r.stderr.strip()))
            continue
        with open(out, "rb") as f:
            head = f.read(24)
        if head[:8] != b"\x89PNG\r\n\x1a\n":
            failures.append("%s: rsvg-convert wrote no PNG" % name)
            continue
        got = struct.unpack(">II", head[16:24])
        if got != size:
            failures.append("%s: rendered %d x %d pixels, want %d x %d" % ((name,) + got + size))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
