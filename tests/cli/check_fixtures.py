#!/usr/bin/env python3
"""Runs `tavelo fixtures` as a person does: into a folder whose parents do not exist yet,
again into the same folder, and into a path under a regular file; checks the summary
lines, which samples get a cut-line file, and every expected-figures record against the
files it names (parsed here with Python's own JSON and XML readers).

usage: check_fixtures.py TAVELO OUT_DIR"""
import json
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

from process_checks import check, finish

tavelo, out = sys.argv[1:3]
shutil.rmtree(out, ignore_errors=True)
os.makedirs(out)

IDS = ["stitch-sampler", "curved-satin-text", "fills-with-holes", "compensated-overlaps", "bordered-patch",
       "precut-applique", "routed-logo", "personalized-grid", "faux-merrow-patch"]
APPLIQUE = {"stitch-sampler", "bordered-patch", "precut-applique", "faux-merrow-patch"}
SUMMARY = re.compile(r"^([a-z-]+): (\d+) stitch(?:es)?, (\d+) colour blocks?, (\d+) trims?, (\d+) pauses?, "
                     r"(\d+\.\d) \u00d7 (\d+\.\d) mm$")


def run(*args):
    return subprocess.run([tavelo, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)


def plural(n, word, words):
    return word if n == 1 else words


target = os.path.join(out, "a", "b", "out")
for attempt in ("fresh", "again"):
    r = run("fixtures", target)
    check(r.returncode == 0 and r.stderr == b"", f"{attempt}: exit {r.returncode}, stderr {r.stderr!r}")
    lines = r.stdout.decode("utf-8").split("\n")
    check(lines[-1] == "", f"{attempt}: output does not end with a line break")
    lines = lines[:-1]
    check([l.split(":")[0] for l in lines] == IDS, f"{attempt}: summary order {lines}")
    for line in lines:
        m = SUMMARY.match(line)
        check(m is not None, f"summary line {line!r}")
        if m is None:
            continue
        sample = m.group(1)
        stitches, blocks, trims, pauses = (int(m.group(i)) for i in range(2, 6))
        # Singular exactly for one of each.
        check(f"{stitches} {plural(stitches, 'stitch,', 'stitches,')}" in line, f"stitch noun in {line!r}")
        check(f"{trims} {plural(trims, 'trim,', 'trims,')}" in line, f"trim noun in {line!r}")
        check(f"{pauses} {plural(pauses, 'pause,', 'pauses,')}" in line, f"pause noun in {line!r}")
        path = lambda suffix: os.path.join(target, f"{sample}.{suffix}")
        with open(path("expect.json"), "rb") as f:
            raw = f.read()
        check(not raw.endswith(b"\n"), f"{sample}.expect.json ends with a line break")
        figures = json.loads(raw)
        check(list(figures) == sorted(figures), f"{sample}.expect.json keys are not sorted")
        check(raw.decode().startswith('{\n  "bounds_01mm": [\n'), f"{sample}.expect.json layout")
        check(figures["file"] == f"{sample}.dst" and os.path.isfile(path("dst")), f"{sample}: file entry")
        check(figures["dsb"]["file"] == f"{sample}.dsb" and os.path.isfile(path("dsb")), f"{sample}: dsb entry")
        check(figures["stitches"] == stitches and figures["trims"] == trims and figures["pauses"] == pauses,
              f"{sample}: summary and record disagree")
        check(len(figures["needles"]) == blocks, f"{sample}: {blocks} colour blocks, needles {figures['needles']}")
        b = figures["bounds_01mm"]
        check(f"{(b[2] - b[0]) / 10:.1f} \u00d7 {(b[3] - b[1]) / 10:.1f} mm" in line, f"{sample}: size in {line!r}")
        check(all(isinstance(v, float) for v in figures["hoop_mm"]), f"{sample}: hoop {figures['hoop_mm']}")
        check(b"100.0" in raw or b"130.0" in raw or b"160.0" in raw or b"200.0" in raw, f"{sample}: hoop fraction")
        check(stitches > 0, f"{sample}: no stitches")
        check(os.path.isfile(path("cut.svg")) == (sample in APPLIQUE), f"{sample}: cut.svg presence")
        for suffix in ("tavel", "png", "worksheet.html", "stitches.svg"):
            check(os.path.getsize(path(suffix)) > 0, f"{sample}.{suffix} is empty")
        with open(path("png"), "rb") as f:
            check(f.read(8) == b"\x89PNG\r\n\x1a\n", f"{sample}.png is not a PNG")
        drawings = ["stitches.svg"] + (["cut.svg"] if sample in APPLIQUE else [])
        for suffix in drawings:
            ET.parse(path(suffix))
            # Another SVG reader draws it too, when the machine has one.
            if attempt == "fresh" and shutil.which("rsvg-convert"):
                drawn = subprocess.run(["rsvg-convert", "-o", path(suffix) + ".drawn.png", path(suffix)], stderr=subprocess.PIPE)
                check(drawn.returncode == 0, f"{sample}.{suffix}: rsvg-convert {drawn.stderr!r}")
        design = json.load(open(path("tavel"), encoding="utf-8"))
        check(design["design"]["name"] == figures["name"], f"{sample}: design name {figures['name']!r}")
        with open(path("dsb"), "rb") as f:
            check(len(f.read()) > 0, f"{sample}.dsb is empty")
        html = open(path("worksheet.html"), encoding="utf-8").read()
        check(f"{sample}.dst" in html, f"{sample}: the worksheet does not name its DST file")

# A folder that cannot be made: its parent is a regular file. Nothing is printed.
blocker = os.path.join(out, "plain-file")
with open(blocker, "w") as f:
    f.write("x")
r = run("fixtures", os.path.join(blocker, "out"))
err = r.stderr.decode("utf-8", "replace")
check(r.returncode == 1, f"unwritable folder: exit {r.returncode}")
check(r.stdout == b"", f"unwritable folder: printed {r.stdout!r}")
check(err.startswith(f"could not create {blocker}/out: ") and err.count("\n") == 1 and err.endswith("\n"),
      f"unwritable folder: stderr {err!r}")

# A sample file that cannot be written (a folder in its place): the earlier samples
# keep their files and the command stops there.
partial = os.path.join(out, "partial")
os.makedirs(os.path.join(partial, "fills-with-holes.dst"))
r = run("fixtures", partial)
err = r.stderr.decode("utf-8", "replace")
check(r.returncode == 1, f"partial: exit {r.returncode}")
check(r.stdout.decode("utf-8").count("\n") == 2, f"partial: printed {r.stdout!r}")
check(err.startswith("could not write ") and "fills-with-holes.dst" in err, f"partial: stderr {err!r}")
check(os.path.isfile(os.path.join(partial, "curved-satin-text.expect.json")), "partial: earlier sample lost")
check(not os.path.exists(os.path.join(partial, "fills-with-holes.png")), "partial: wrote past the failure")

finish("fixtures command: all checks passed")
