#!/usr/bin/env python3
"""Runs the built tavelo program as a person does and checks its exit status, standard
output and standard error: misuse, convert and export, and every failure sentence.

usage: check_process.py TAVELO CLI_SAMPLE SAMPLES_DIR OUT_DIR"""
import json
import os
import re
import stat
import struct
import subprocess
import sys
from html.parser import HTMLParser

from process_checks import check, expect_failure as refused, finish, output_folder

tavelo, sample_writer, samples, out = sys.argv[1:5]
p = output_folder(out)


def run(*args, stdout=subprocess.PIPE):
    return subprocess.run([tavelo, *args], stdout=stdout, stderr=subprocess.PIPE, timeout=120)


def expect_failure(args, message, prefix=False):
    refused(run, args, message, prefix)


def expect_success(args, printed):
    r = run(*args)
    shown = " ".join(args)
    check(r.returncode == 0, f"{shown}: exit {r.returncode}, stderr {r.stderr!r}")
    check(r.stderr == b"", f"{shown}: wrote to stderr {r.stderr!r}")
    check(r.stdout.decode() == printed, f"{shown}: printed {r.stdout!r}, want {printed!r}")


def dst_counts(data):
    """Stitch records and colour blocks of a DST file, read by this script's own rules."""
    stitches, changes = 0, 0
    for i in range(512, len(data) - 2, 3):
        b2 = data[i + 2]
        if b2 == 0xF3:
            break
        if b2 & 0xC0 == 0xC0:
            changes += 1
        elif b2 & 0x80 == 0:
            stitches += 1
    return stitches, changes + 1


usage = (
    "usage: tavelo [digitize <image> <out> [--preset logo|line-art|photo] [--colors N] [--width MM] "
    "[--spacing MM] [--angle DEG] [--underlap MM] [--fabric NAME] [--chart NAME] [--keep-background] "
    "[--smooth-joins] [--drop RRGGBB,...] [--vision-background] [--lettering] [--patch auto|on|off] "
    "[--size W[xH][in]] [--border satin|merrow] | convert <in> <out> | export <in.tavel> <out> | "
    "fixtures <dir> | make-font <font.ttf> <dir> [--height MM] [--name NAME] | "
    "import-inkstitch-font <folder> <dir> | preview-font <dir> <out.png> [--text T] [--height MM] | "
    "icon <out.png> [--size PX] | bench-digitize <cases-dir> <out-dir> [--reference PACKAGE ...] "
    "[--baseline DIR] | vision <image> [--mask out.png] | mcp [--window | --headless | --port N]]"
)

# Misuse.
for args in (["frobnicate"], ["Convert", "a", "b"], ["--help"], ["convert", "a.dst"]):
    expect_failure(args, usage)
# Only the exact word serves agents (tests/mcp check it); other spellings reach the tool,
# which does not know them.
for args in (["MCP"], ["Mcp", "--headless"], ["-psn_1", "MCP", "-h"]):
    expect_failure(args, usage)
# No arguments open the design window; with no display to show it on, one sentence.
def run_without_display(*args, stdout=subprocess.PIPE):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    return subprocess.run([tavelo, *args], stdout=stdout, stderr=subprocess.PIPE, timeout=120, env=env)


for args in ([], ["-psn_0_42"]):
    refused(run_without_display, args, "Couldn't open the window: there is no display to show it on.")

# The benchmark over an empty cases folder: both table headers, no rows, also in report.md.
os.makedirs(p("bench-cases"))
r = run("bench-digitize", p("bench-cases"), p("bench-out"), "--reference")
report = open(p("bench-out/report.md"), encoding="utf-8").read() if os.path.exists(p("bench-out/report.md")) else ""
check(r.returncode == 0 and r.stderr == b"", f"bench-digitize: exit {r.returncode}, stderr {r.stderr!r}")
check(r.stdout.decode("utf-8") == report + "\n", "bench-digitize: printed text is not report.md and a line end")
check(report.count("\n") == 7 and report.startswith("| Case | Pipeline | Fidelity"), f"bench-digitize: {report!r}")
expect_failure(["bench-digitize", p("no-such-cases"), p("bench-out")], p("no-such-cases") + ": ", prefix=True)

# Export of a saved design.
design = p("badge.tavel")
subprocess.run([sample_writer, design], check=True)
expect_success(["export", design, p("badge.dst")], "")
expect_success(["export", design, p("badge.SVG")], "")
expect_success(["export", design, p("badge.html")], "")
expect_success(["export", design, p("badge.png")], "")
dst = open(p("badge.dst"), "rb").read()
check(dst.startswith(b"LA:Badge"), f"export DST header {dst[:20]!r}")
check(len(dst) > 512 + 30 and (len(dst) - 512) % 3 in (0, 1), f"export DST size {len(dst)}")
svg = open(p("badge.SVG"), encoding="utf-8").read()
check("<svg" in svg and "<path" in svg, "export SVG holds no cut line")
html = open(p("badge.html"), encoding="utf-8").read()
check(html.lstrip().lower().startswith("<!doctype html"), "worksheet is not an HTML page")
check("Poolin EOX (15 needles)" in html and "data:image/png;base64," in html, "worksheet misses the machine or the preview")


class SheetFacts(HTMLParser):
    """The facts table's rows and the needle column of the sewing sequence, as a browser
    reads the page."""

    def __init__(self):
        super().__init__()
        self.facts, self.needles, self.cells, self.text, self.section, self.heading = {}, [], [], None, "", None

    def handle_starttag(self, tag, attrs):
        if tag == "h2":
            self.heading = ""
        elif tag == "tr":
            self.cells = []
        elif tag == "td":
            self.text = ""

    def handle_endtag(self, tag):
        if tag == "h2":
            self.section, self.heading = self.heading, None
        elif tag == "td" and self.text is not None:
            self.cells.append(self.text.strip())
            self.text = None
        elif tag == "tr" and self.cells:
            if self.section == "" and len(self.cells) == 2:
                self.facts[self.cells[0]] = self.cells[1]
            elif self.section.startswith("Sewing sequence") and len(self.cells) == 6:
                self.needles.append(int(self.cells[1]))

    def handle_data(self, data):
        if self.text is not None:
            self.text += data
        elif self.heading is not None:
            self.heading += data


sheet = SheetFacts()
sheet.feed(html)
# The sheet names the machine file it goes with, not itself.
check(sheet.facts.get("Machine file") == "badge.dst", f"worksheet names {sheet.facts.get('Machine file')!r} as its machine file")
# A DSB of the same design selects the needles the sheet lists at its colour changes.
expect_success(["export", design, p("badge.dsb")], "")
dsb = open(p("badge.dsb"), "rb").read()
dsb_needles = [c - 0xE8 for c in dsb[512::3] if 0xE8 <= c <= 0xF7]
check(sheet.needles and dsb_needles == sheet.needles, f"DSB needles {dsb_needles}, worksheet {sheet.needles}")
# Converted DSB to DSB, the file keeps its needle plan, and an exported DST its header:
# the records and every header line but the label come back byte for byte.
for kind in ("dsb", "dst"):
    r = run("convert", p(f"badge.{kind}"), p(f"again.{kind}"))
    check(r.returncode == 0, f"convert badge.{kind}: {r!r}")
    exported, again = open(p(f"badge.{kind}"), "rb").read(), open(p(f"again.{kind}"), "rb").read()
    check(again[20:] == exported[20:], f"badge.{kind} converted to {kind.upper()} is not the same file but for its label")
again_needles = [c - 0xE8 for c in open(p("again.dsb"), "rb").read()[512::3] if 0xE8 <= c <= 0xF7]
check(again_needles == dsb_needles, f"DSB needles {dsb_needles} converted to {again_needles}")

# Convert the DST to PES, PNG, SVG and EXP; the summary names what the DST holds.
stitches, colours = dst_counts(dst)
check(stitches > 20 and colours >= 2, f"the exported DST holds {stitches} stitches in {colours} colours")
for name in ("copy.pes", "copy.png", "copy.svg", "copy.exp", "copy.DSB"):
    expect_success(["convert", p("badge.dst"), p(name)], f"{stitches} stitches, {colours} colours \u2192 {p(name)}\n")
png = open(p("copy.png"), "rb").read()
check(png.startswith(b"\x89PNG\r\n\x1a\n"), "convert PNG signature")
width, height = struct.unpack(">II", png[16:24])
check(width > 300 and height > 200, f"convert PNG is {width}x{height}")
check("<svg" in open(p("copy.svg"), encoding="utf-8").read(), "convert SVG is not a drawing")
# Back from PES: the same colours, and the stitches give or take the few a format adds.
r = run("convert", p("copy.pes"), p("back.dst"))
m = re.fullmatch(r"(\d+) stitches, (\d+) colours \u2192 (.*)\n", r.stdout.decode())
check(r.returncode == 0 and m is not None and m.group(3) == p("back.dst"), f"convert from PES: {r!r}")
if m:
    back = int(m.group(1))
    check(abs(back - stitches) <= stitches // 100 and int(m.group(2)) == colours, f"PES round trip: {m.group(0)!r}")

# The repository's samples do what the README shows.
expect_success(["export", os.path.join(samples, "badge.tavel"), p("readme.dst")], "")
r = run("convert", os.path.join(samples, "badge.dst"), p("readme.pes"))
check(r.returncode == 0 and r.stdout.decode().endswith(f" \u2192 {p('readme.pes')}\n"), f"README convert: {r!r}")

# Every failure sentence, with nothing on standard output.
open(p("a.svg"), "w").write("<svg/>")
open(p("junk.pes"), "wb").write(b"#PES0001")
os.makedirs(p("folder.dst"), exist_ok=True)
expect_failure(["convert", "a.txt", "b.dst"], "unknown input format .txt")
expect_failure(["convert", "A.TXT", "b.dst"], "unknown input format .TXT")
expect_failure(["convert", "noext", "b.dst"], "unknown input format .")
expect_failure(["convert", p("a.svg"), p("b.dst")],
               "convert reads machine files (DST, DSB, EXP, PES, PEC or JEF); "
               "an SVG drawing is imported in the design window (Import artwork)")
expect_failure(["convert", p("missing.dst"), p("b.dst")], f"could not open {p('missing.dst')}", prefix=True)
expect_failure(["convert", p("folder.dst"), p("b.dst")], f"could not open {p('folder.dst')}", prefix=True)
expect_failure(["convert", p("junk.pes"), p("b.dst")], "", prefix=True)
expect_failure(["convert", p("badge.dst"), p("b.txt")], "unknown output format .txt")
expect_failure(["convert", p("badge.dst"), p("B.TXT")], "unknown output format .txt")
expect_failure(["convert", p("badge.dst"), p(".dst")], "unknown output format .")
expect_failure(["convert", p("badge.dst"), p("no/such/b.pes")], f"could not write {p('no/such/b.pes')}: ", prefix=True)
expect_failure(["convert", p("badge.dst"), p("no/such/b.png")], f"could not write {p('no/such/b.png')}: ", prefix=True)
expect_failure(["export", p("missing.tavel"), p("x.dst")], f"could not open {p('missing.tavel')}", prefix=True)
expect_failure(["export", design, p("out")], "unknown output format .")
expect_failure(["export", design, p("out.htm")], "unknown output format .htm")
expect_failure(["export", design, p("no/such/c.svg")], f"could not write {p('no/such/c.svg')}: ", prefix=True)
expect_failure(["export", design, p("no/such/c.html")], f"could not write {p('no/such/c.html')}: ", prefix=True)
if os.path.exists("/dev/full"):
    # An output that leads to a device is refused: the file renamed over it would replace it.
    full = os.path.join(out, "full.dst")
    os.symlink("/dev/full", full)
    expect_failure(["convert", p("badge.dst"), full], f"could not write {full}: it is not a regular file")
    check(stat.S_ISCHR(os.stat("/dev/full").st_mode), "/dev/full is no longer a device")
    # A full standard output shows only when it is flushed; the program must notice.
    with open("/dev/full", "wb") as sink:
        r = run("convert", p("badge.dst"), p("d.pes"), stdout=sink)
    check(r.returncode == 1 and r.stderr == b"could not write to standard output\n", f"full stdout: {r!r}")

# A stitch font made from the built-in outline font, read back by Python's own JSON reader.
font = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".cache", "fonts", "node_modules",
                    "ubuntu-fontface", "fonts", "original-pack", "Ubuntu-L.ttf")
if os.path.exists(font):
    expect_success(["make-font", font, p("sans"), "--chars", "Ag", "--name", "Sans"],
                   f"2 letters of Sans at 10 mm \u2192 {p('sans')}\n")
    with open(p("sans/font.json"), encoding="utf-8") as f:
        keys = [key for key, _ in json.load(f, object_pairs_hook=list)]
    check(keys == ["baselines", "cap_height_mm", "generated_by", "letter_spacing_mm", "license", "max_height_mm",
                   "min_height_mm", "name", "space_mm"], f"font.json keys {keys}")
    for stem in ("U+0041", "U+0067"):
        with open(p(f"sans/{stem}.json"), encoding="utf-8") as f:
            pieces = json.load(f)["pieces"]
        check(len(pieces) == 1 and list(pieces[0]) == ["shape", "style", "params"], f"{stem}.json pieces")
        check(os.path.getsize(p(f"sans/{stem}.dst")) > 512, f"{stem}.dst is empty")
    expect_success(["preview-font", p("sans"), p("sans.png"), "--text", "A\\ng"], "")
    check(open(p("sans.png"), "rb").read(8) == b"\x89PNG\r\n\x1a\n", "preview-font wrote no PNG")
    expect_failure(["preview-font", p("sans"), p("none.png"), "--text", "xyz"],
                   f"{os.path.realpath(p('sans'))} has no letters for that text")

# The font commands fail with one sentence and status 1.
expect_failure(["preview-font", p("no-font"), p("f.png")], f"{p('no-font')}: ", prefix=True)
expect_failure(["import-inkstitch-font", p("no-font"), p("f")], "font.json: ", prefix=True)
with open(p("junk.ttf"), "wb") as junk:
    junk.write(b"not a font")
expect_failure(["make-font", p("junk.ttf"), p("junk"), "--chars", "AB"],
               f'"{p("junk.ttf")}" has none of the requested letters')

finish("all process checks passed")
