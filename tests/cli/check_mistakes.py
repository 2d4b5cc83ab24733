#!/usr/bin/env python3
"""Runs the built tavelo program on the mistakes a new user makes and checks each answer:
exit status 1, one sentence on standard error, nothing on standard output and nothing
written (or the file that was there left as it was). Then the cases that must work
although they look odd: file names that are not UTF-8, outputs replaced whole, and the
note on letters a font lacks.

usage: check_mistakes.py TAVELO SAMPLES_DIR OUT_DIR"""
import json
import os
import shutil
import subprocess
import sys
import time

from process_checks import check, expect_failure as refused, finish, output_folder, private_home

tavelo, samples, out = sys.argv[1:4]
p = output_folder(out)
logo = os.path.join(samples, "logo.png")
logo_svg = os.path.join(samples, "logo.svg")
badge_dst = os.path.join(samples, "badge.dst")
badge_tavel = os.path.join(samples, "badge.tavel")
env = private_home(p)


def run(*args):
    try:
        return subprocess.run([tavelo, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=120)
    except subprocess.TimeoutExpired:
        return subprocess.CompletedProcess(args, None, b"", b"timed out\n")


def expect_failure(args, message, prefix=False, written=None):
    refused(run, args, message, prefix, written)


def expect_kept(args, message, path):
    """Refused, and the file at `path` (an input the output would have replaced) unchanged."""
    before = open(path, "rb").read()
    expect_failure(args, message)
    check(open(path, "rb").read() == before, f"{' '.join(args)}: {path} changed though it failed")


def expect_success(args, stderr=b""):
    r = run(*args)
    shown = " ".join(os.fsdecode(a) for a in args)
    check(r.returncode == 0, f"{shown}: exit {r.returncode}, stderr {r.stderr!r}")
    if stderr is not None:
        check(r.stderr == stderr, f"{shown}: stderr {r.stderr!r}, want {stderr!r}")
    return r


# A stitch font of four letters, made from the built-in outline font by its name.
font = p("sans")
expect_success(["make-font", "Built-in Sans", font, "--chars", "ABab"])

# ---- the font a person names must be one that reads ----
os.makedirs(p("a-folder"))
with open(p("junk.ttf"), "wb") as junk:
    junk.write(b"not a font")
for args, message in (
        (["make-font", p("Serif.ttf"), p("made")], f"could not open {p('Serif.ttf')}: No such file or directory"),
        (["make-font", "Serif", p("made")], "could not open Serif: No such file or directory"),
        (["make-font", p("a-folder"), p("made")], f"could not open {p('a-folder')}: Is a directory"),
        (["make-font", p("junk.ttf"), p("made")], f'"{p("junk.ttf")}" has none of the requested letters'),
):
    expect_failure(args, message, written=p("made"))

# ---- options a command does not take, numbers that do not read, names that are not there ----
digitize_options = ("--preset, --colors, --width, --spacing, --angle, --underlap, --fabric, --chart, "
                    "--keep-background, --smooth-joins, --drop, --vision-background, --lettering, --patch, --size "
                    "or --border")
height = "--height takes a letter height in mm above 0, not "
fabrics = ('"Woven cotton", "Twill / cap front", "Knit polo", "Fleece / towel", "Denim / canvas", "Patch twill" or '
           '"Performance stretch"')
for args, message, written in (
        (["digitize", logo, p("o.dst"), "--colours", "1"], f'unknown option "--colours": digitize takes {digitize_options}',
         "o.dst"),
        (["digitize", logo, p("o.dst"), "--bogus", "3"], f'unknown option "--bogus": digitize takes {digitize_options}',
         "o.dst"),
        (["convert", badge_dst, p("o.pes"), "--colors", "2"], 'unknown option "--colors": convert takes no options',
         "o.pes"),
        (["digitize", logo, p("o.dst"), "--colors", "abc"], '--colors takes a number of thread colours, not "abc"',
         "o.dst"),
        (["digitize", logo, p("o.dst"), "--angle", "abc"], '--angle takes an angle in degrees, not "abc"', "o.dst"),
        (["make-font", "Built-in Sans", p("made"), "--height", "abc"], height + '"abc"', "made"),
        (["make-font", "Built-in Sans", p("made"), "--height", "-4"], height + '"-4"', "made"),
        (["preview-font", font, p("o.png"), "--height", "0"], height + '"0"', "o.png"),
        (["preview-font", font, p("o.png"), "--height", "-10"], height + '"-10"', "o.png"),
        (["icon", p("o.png"), "--size", "abc"], '--size takes a size in pixels, not "abc"', "o.png"),
        (["digitize", logo, p("o.dst"), "--fabric", "denim"], f'--fabric takes {fabrics}, not "denim"', "o.dst"),
):
    expect_failure(args, message, written=p(written))
expect_failure(["digitize", logo, p("o.dst"), "--chart", "brother"],
               'no thread chart called "brother"; the charts are "Richword Selected 2024", "Brother (PES/PEC chart)" '
               'and "Janome (JEF chart)"', written=p("o.dst"))
expect_failure(["MCP", "--headless"], "usage: tavelo [", prefix=True)

# ---- refusals that come before the work, not after it ----
# Digitizing the logo this large takes many seconds; a refusal of the output takes none.
for name, message in (("o.xyz", "unknown output format .xyz"),
                      ("no/such/o.dst", f"could not write {p('no/such/o.dst')}: No such file or directory")):
    started = time.monotonic()
    expect_failure(["digitize", logo, p(name), "--size", "300"], message, written=p(name))
    check(time.monotonic() - started < 10, f"digitize to {name}: refused only after the work")

# A design with nothing to sew writes no file: the note says why, the status says it failed.
r = run("digitize", logo, p("empty.dst"), "--colors", "1")
check(r.returncode == 1, f"nothing to sew: exit {r.returncode}")
# The notes name what was left unsewn (here the one colour, as paper) before the verdict.
check("note: Nothing to sew: every colour is dropped or too small.\n" in r.stdout.decode()
      and r.stdout.decode().endswith("too small.\n"), f"nothing to sew: printed {r.stdout!r}")
check(r.stderr.decode() == f"nothing to sew, so {p('empty.dst')} was not written\n", f"nothing to sew: {r.stderr!r}")
check(not os.path.exists(p("empty.dst")), "nothing to sew: a machine file was written")

# ---- the wrong kind of file names the command that takes it ----
machine = "machine files (DST, DSB, EXP, PES, PEC or JEF)"
svg_in_window = "an SVG drawing is imported in the design window (Import artwork)"
for args, message in (
        (["export", badge_dst, p("o.dst")], "export reads a design file (.tavel); convert reads machine files"),
        (["export", logo, p("o.dst")], "export reads a design file (.tavel); digitize turns images into designs"),
        (["convert", logo, p("o.dst")], f"convert reads {machine}; digitize turns images into designs"),
        (["convert", badge_tavel, p("o.dst")], f"convert reads {machine}; export turns a design file (.tavel) into one"),
        (["digitize", badge_dst, p("o.dst")],
         "digitize reads images (PNG, JPEG, BMP, GIF or WebP); convert reads machine files"),
        (["digitize", badge_tavel, p("o.dst")],
         "digitize reads images (PNG, JPEG, BMP, GIF or WebP); export reads design files"),
        # An SVG drawing had been called a damaged image, or "not supported" by convert.
        (["digitize", logo_svg, p("o.dst")],
         f"digitize reads images (PNG, JPEG, BMP, GIF or WebP); {svg_in_window}"),
        (["convert", logo_svg, p("o.dst")], f"convert reads {machine}; {svg_in_window}"),
        (["export", logo_svg, p("o.dst")], f"export reads a design file (.tavel); {svg_in_window}"),
):
    expect_failure(args, message, written=p("o.dst"))

# ---- an output that is the input, also through a link ----
shutil.copy(logo, p("art.png"))
os.symlink("art.png", p("art-link.png"))
shutil.copy(badge_dst, p("same.dst"))
inkstitch = p("hand")
os.makedirs(inkstitch)
with open(os.path.join(inkstitch, "font.json"), "w", encoding="utf-8") as f:
    f.write('{"name": "Hand"}')
# One letter in the form Ink/Stitch fonts take: a layer whose running stitch takes its
# stroke from the layer.
with open(os.path.join(inkstitch, "ltr.svg"), "w", encoding="utf-8") as f:
    f.write("""<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
    xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" width="100mm" viewBox="0 0 1000 1000">
  <sodipodi:guide position="0,200" inkscape:label="baseline"/>
  <sodipodi:guide position="0,900" inkscape:label="caps"/>
  <g inkscape:groupmode="layer" inkscape:label="GlyphLayer-I" style="display:none;stroke:#000000">
    <path d="M 100,800 L 100,100"/>
  </g>
</svg>""")
for args, path in (
        (["digitize", p("art.png"), p("art.png")], p("art.png")),
        (["digitize", p("art.png"), p("art-link.png")], p("art-link.png")),
        (["convert", p("same.dst"), p("same.dst")], p("same.dst")),
):
    expect_kept(args, f"the output {path} is the input itself; give the output another name", args[1])
expect_kept(["import-inkstitch-font", inkstitch, inkstitch],
            f"the output {inkstitch} is the input itself; give the output another name",
            os.path.join(inkstitch, "font.json"))
# Imported into a folder of its own, the letter is there.
r = expect_success(["import-inkstitch-font", inkstitch, p("hand-out")])
check(r.stdout.decode() == f"1 letter of Hand \u2192 {p('hand-out')}, cap height 70.0 mm from the caps guide\n",
      f"import-inkstitch-font printed {r.stdout!r}")

# ---- a damaged design file says what is wrong where ----
with open(badge_tavel, encoding="utf-8") as f:
    badge = json.load(f)
for change, message in (
        (lambda d: d.update(name=5), "at `design.name`: invalid type: number 5, expected a string"),
        (lambda d: d["objects"][0].update(style=3), "at `design.objects[0].style`: invalid type: number 3, "
                                                    "expected a variant name"),
        (lambda d: d["objects"][1]["params"].update(repeats=300),
         "at `design.objects[1].params.repeats`: invalid value: number 300, expected a whole number from 0 to 255"),
):
    damaged = json.loads(json.dumps(badge))
    change(damaged["design"])
    with open(p("damaged.tavel"), "w", encoding="utf-8") as f:
        json.dump(damaged, f)
    expect_failure(["export", p("damaged.tavel"), p("o.dst")], f"the project is damaged ({message})",
                   written=p("o.dst"))

# ---- names that are not UTF-8 are read and written all the same ----
odd = os.fsencode(out) + b"/b\xff"
shutil.copy(badge_dst, odd + b".dst")
for args, made in (
        ([b"convert", odd + b".dst", odd + b".pes"], odd + b".pes"),
        ([b"export", os.fsencode(badge_tavel), odd + b".svg"], odd + b".svg"),
        ([b"digitize", os.fsencode(logo), odd + b".exp"], odd + b".exp"),
        ([b"preview-font", os.fsencode(font), odd + b".png", b"--text", b"Ab"], odd + b".png"),
):
    expect_success(args)
    check(os.path.isfile(made) and os.path.getsize(made) > 0, f"{made!r} was not written")

# ---- every output replaces the file whole: a link to the old one keeps the old bytes ----
# Writing in place would change the file both names share; a new file renamed over the
# name leaves the other name with what was there.
old = b"the previous file"
fixtures = p("fixtures")
os.makedirs(fixtures)
for args, target in (
        (["convert", badge_dst, p("whole.pes")], p("whole.pes")),
        (["convert", badge_dst, p("whole.png")], p("whole.png")),
        (["export", badge_tavel, p("whole.dst")], p("whole.dst")),
        (["export", badge_tavel, p("whole.svg")], p("whole.svg")),
        (["export", badge_tavel, p("whole.html")], p("whole.html")),
        (["digitize", logo, p("whole.jef")], p("whole.jef")),
        (["preview-font", font, p("whole-font.png")], p("whole-font.png")),
        (["icon", p("whole-icon.png"), "--size", "16"], p("whole-icon.png")),
        (["fixtures", fixtures], os.path.join(fixtures, "routed-logo.dst")),
):
    with open(target, "wb") as f:
        f.write(old)
    os.link(target, target + ".old")
    expect_success(args, stderr=None if args[0] == "preview-font" else b"")
    check(open(target + ".old", "rb").read() == old, f"{' '.join(args)}: the output was written in place")
    check(open(target, "rb").read() != old, f"{' '.join(args)}: the output was not written")

# ---- letters the font lacks are named, on standard error; the preview is made ----
r = expect_success(["preview-font", font, p("letters.png"), "--text", "Ab \u00dcb\u00df Ab"],
                   stderr='note: the font has no letters for "\u00dc" and "\u00df", so the preview leaves them out\n'
                   .encode())
check(r.stdout == b"", f"preview-font printed {r.stdout!r}")
check(open(p("letters.png"), "rb").read(8) == b"\x89PNG\r\n\x1a\n", "preview-font wrote no PNG")
expect_success(["preview-font", font, p("all.png"), "--text", "Ab\\nab"])

finish("command-line mistakes: all checks passed")
