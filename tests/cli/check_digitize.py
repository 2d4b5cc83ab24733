#!/usr/bin/env python3
"""Runs `tavelo digitize` as a person does, on the shipped sample logo and on a picture
this script draws: the files it writes, the lines it prints, the progress line it shows
only on a terminal, and every failure sentence with status 1 and no file written.

usage: check_digitize.py TAVELO SAMPLES_DIR OUT_DIR"""
import json
import os
import pty
import re
import struct
import subprocess
import sys
import zlib

from process_checks import check, expect_failure as refused, finish, output_folder, private_home

tavelo, samples, out = sys.argv[1:4]
p = output_folder(out)
logo = os.path.join(samples, "logo.png")
env = private_home(p)
summary = re.compile(r"\d+ objects?, \d+ colours?(?: in \d+ blocks)?, (\d+) stitch(?:es)?, \d+ trims?, (\d+\.\d)\u00d7(\d+\.\d) mm \u2192 (.*)")


def run(*args, stderr=subprocess.PIPE, env=env):
    return subprocess.run([tavelo, "digitize", *args], stdout=subprocess.PIPE, stderr=stderr, env=env, timeout=120)


def expect_success(args):
    """The printed lines: notes, then the summary naming the output as written."""
    r = run(*args)
    shown = " ".join(args)
    check(r.returncode == 0, f"{shown}: exit {r.returncode}, stderr {r.stderr!r}")
    check(r.stderr == b"", f"{shown}: wrote to stderr {r.stderr!r}")
    lines = r.stdout.decode("utf-8").split("\n")
    check(lines[-1] == "", f"{shown}: output does not end with a line break")
    check(all(line.startswith("note: ") for line in lines[:-2]), f"{shown}: lines before the summary {lines}")
    m = summary.fullmatch(lines[-2]) if len(lines) >= 2 else None
    check(m is not None and m.group(4) == args[1], f"{shown}: summary {lines[-2:]!r}")
    return lines[:-2], m


def expect_failure(args, message, prefix=False, written=None):
    refused(run, args, message, prefix, written)


def png(path, width, height, pixel):
    """An RGB PNG whose pixel (x, y) is pixel(x, y), written with zlib alone."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def dst_stitches(data):
    return sum(1 for i in range(512, len(data) - 2, 3) if data[i + 2] & 0x80 == 0)


# The shipped logo to each kind of output.
_, m = expect_success([logo, p("logo.dst")])
dst = open(p("logo.dst"), "rb").read()
check(dst.startswith(b"LA:logo"), f"DST header {dst[:20]!r}")
check(m is not None and int(m.group(1)) > 500 and dst_stitches(dst) >= int(m.group(1)),
      f"DST holds {dst_stitches(dst)} stitch records for the summary's {m and m.group(1)}")
# The ring nearly fills the picture, so the design is nearly the default 90 mm wide.
default_width = float(m.group(2)) if m else 0.0
check(80.0 < default_width <= 91.0, f"default width 90 mm, got {default_width}")
expect_success([logo, p("logo.PES")])
check(open(p("logo.PES"), "rb").read(4) == b"#PES", "PES output has no PES header")
expect_success([logo, p("logo.png"), "--preset", "line-art"])
check(open(p("logo.png"), "rb").read(8) == b"\x89PNG\r\n\x1a\n", "PNG output is not a PNG")

# The summary's counts are what is written: its colours are the threads the objects are
# sewn in, its blocks the DST's colour changes plus one, and a run that wrote stitches never
# says there was nothing to sew. The heart is drawn by scripts/draw-digitize-fixtures.py.
heart = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "autodigitize", "heart.png")
for patch in ("auto", "on", "off"):
    if patch == "on":
        expect_failure([heart, p("heart.dst"), "--patch", "on"],
                       "--patch on: this artwork isn't a patch: its outer band is too thin to sew as a border")
        continue
    notes, m = expect_success([heart, p("heart.tavel"), "--patch", patch])
    with open(p("heart.tavel"), encoding="utf-8") as f:
        threads = {o["color"] for o in json.load(f)["design"]["objects"]}
    colours = int(re.search(r"objects?, (\d+) colours?", m.group(0)).group(1)) if m else -1
    check(colours == len(threads), f"heart: summary says {colours} colours for objects in {len(threads)} threads")
    check(not any("Nothing to sew" in n for n in notes), f"heart: nothing-to-sew note with stitches: {notes}")
    check(not any("twill patch" in n for n in notes), f"heart: an outlined figure sewn as a patch: {notes}")
    _, m = expect_success([heart, p("heart.dst"), "--patch", patch])
    dst = open(p("heart.dst"), "rb").read()
    changes = sum(1 for i in range(512, len(dst) - 2, 3) if dst[i + 2] & 0xC0 == 0xC0 and dst[i:i + 3] != b"\0\0\xf3")
    blocks = re.search(r"colours? in (\d+) blocks", m.group(0)) if m else None
    check(m is not None and changes + 1 == (int(blocks.group(1)) if blocks else colours),
          f"heart: {changes} colour changes in the DST for {m and m.group(0)}")
    # One scale: the heart itself is the 90 mm asked, with Patch off as with it automatic.
    check(m is not None and abs(float(m.group(2)) - 90.0) < 1.5, f"heart width {m and m.group(2)}")

# --size gives the width (over --width) and a height the artwork may not keep.
notes, m = expect_success([logo, p("sized.dst"), "--size", "4x2in", "--width", "30"])
check(m is not None and abs(float(m.group(2)) - default_width * 101.6 / 90.0) < 1.5, f"--size width, got {m and m.group(2)}")
check(m is not None and f"note: the height follows the artwork: {m.group(3)} mm, not the 50.8 mm asked for." in notes,
      f"--size height note missing: {notes}")
_, m = expect_success([logo, p("square.dst"), "--size", "60"])
notes, _ = expect_success([logo, p("square.dst"), "--size", f"60x{m.group(3) if m else 1}"])
check(not any("height follows" in n for n in notes), f"height note for a kept height: {notes}")

# A design output is named after the file's stem, whatever the letter case of ".tavel".
drawn = p("bars.png")
png(drawn, 120, 80, lambda x, y: (200, 30, 40) if 10 <= x < 50 and 10 <= y < 70 else
    (20, 60, 160) if 70 <= x < 110 and 30 <= y < 50 else (255, 255, 255))
expect_success([drawn, p("Bars.TAVEL"), "--patch", "off", "--colors", "3"])
with open(p("Bars.TAVEL"), encoding="utf-8") as f:
    saved = json.load(f)
check(saved["design"]["name"] == "Bars", f"design name {saved['design']['name']!r}")
check(len(saved["design"]["objects"]) > 0, "the saved design has no objects")

# The progress line shows only on a terminal, and is gone before the summary.
leader, follower = pty.openpty()
r = run(drawn, p("watched.dst"), "--patch", "off", stderr=follower)
os.close(follower)
shown = b""
while True:
    try:
        piece = os.read(leader, 4096)
    except OSError:
        break
    if not piece:
        break
    shown += piece
os.close(leader)
check(r.returncode == 0 and summary.fullmatch(r.stdout.decode().split("\n")[-2]), f"watched run {r.stdout!r}")
check(b"digitizing" in shown and shown.endswith(b"\r\x1b[K"), f"terminal progress line {shown[-40:]!r}")
# The steps after the digitizer's own say what they do too.
check(b"planning the stitches" in shown and f"writing {p('watched.dst')}".encode() in shown,
      f"terminal progress after digitizing {shown[-200:]!r}")

# Every option error: one sentence, status 1, nothing written.
size_words = '--size takes a width, or width x height, in mm or inches ("101.6", "4x2.5in"), not "{}"'
for args, message in (
        (["--preset", "Logo"], 'unknown preset "Logo" (logo, line-art or photo)'),
        (["--preset", "lineart", "--patch", "maybe"], '--patch takes auto, on or off, not "maybe"'),
        (["--border", "rope"], '--border takes satin or merrow, not "rope"'),
        (["--size", " 4IN"], size_words.format(" 4IN")),
        (["--size", "4x3x2"], size_words.format("4x3x2")),
        (["--size", "inf"], size_words.format("inf")),
        (["--drop", "#fff,"], '--drop takes colours like ffffff, not ""'),
        (["--drop", "##zz"], '--drop takes colours like ffffff, not "##zz"'),
        (["--vision-background"], "background removal uses Apple's Vision, on a Mac"),
        (["--lettering"], "text recognition uses Apple's Vision, on a Mac"),
        (["--chart", "nonsense"], 'no thread chart called "nonsense"; the charts are "Richword Selected 2024", '
                                  '"Brother (PES/PEC chart)" and "Janome (JEF chart)"'),
        (["--colors", "100000"], "At most 256 thread colours can be kept, not 100000."),
):
    expect_failure([logo, p("refused.dst"), *args], message, written=p("refused.dst"))
expect_failure([p("missing.png"), p("refused.dst")], f"The image {p('missing.png')} cannot be read.",
               written=p("refused.dst"))
expect_failure([logo, p("refused.qdx")], "unknown output format .qdx", written=p("refused.qdx"))
expect_failure([drawn, p("refused.dst"), "--patch", "on"], "--patch on: this artwork isn't a patch: ", prefix=True,
               written=p("refused.dst"))
# A chart is found ignoring letter case.
expect_success([logo, p("charted.dst"), "--chart", "brother (pes/pec CHART)"])

# A library file that does not read is moved aside with its bytes intact, and the person
# is told in one line on standard error; the run goes on with the built-in charts.
damaged_dir = p("damaged-data")
os.makedirs(damaged_dir)
damaged = os.path.join(damaged_dir, "library.json")
damaged_bytes = b'{\n  "units": "inches",\n  "palettes": []\n}'
with open(damaged, "wb") as f:
    f.write(damaged_bytes)
r = run(logo, p("aside.dst"), "--chart", "Janome (JEF chart)", env=dict(env, TAVELO_DATA_DIR=damaged_dir))
err = r.stderr.decode("utf-8", "replace")
moved = [name for name in os.listdir(damaged_dir) if name.startswith("library.json.")]
check(r.returncode == 0, f"damaged library: exit {r.returncode}, stderr {err!r}")
check(summary.fullmatch(r.stdout.decode().split("\n")[-2]) is not None, f"damaged library: printed {r.stdout!r}")
check(os.path.exists(p("aside.dst")), "damaged library: no design written")
check(not os.path.exists(damaged), "damaged library: library.json is still in place")
check(len(moved) == 1 and re.fullmatch(r"library\.json\.unreadable-\d{8}T\d{6}Z", moved[0]) is not None,
      f"damaged library: set aside as {moved}")
if len(moved) == 1:
    aside = os.path.join(damaged_dir, moved[0])
    check(open(aside, "rb").read() == damaged_bytes, "damaged library: the set-aside file's bytes changed")
    check(err.count("\n") == 1 and err.startswith(f"The library file {damaged} could not be read (")
          and err.endswith(f"), so it was moved to {aside} and the library starts afresh.\n"),
          f"damaged library: stderr {err!r}")

finish("digitize command: all checks passed")
