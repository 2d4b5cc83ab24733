#!/usr/bin/env python3
"""Reads the known job's worksheet as a browser would and checks that it holds every figure.

Runs the sample writer (its path is the first argument) into a folder (the second), then
parses sunrise.html with Python's own HTML parser: every element closes in order, the page
has its title, headings, the ten facts, the sewing sequence, the needle setup, the pauses,
the notes, the objects and the checklist, and the embedded picture is a whole PNG.
"""
import base64
import html.parser
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import png_read  # noqa: E402

VOID = {"meta", "img", "br"}


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.problems = []
        self.headings = []
        self.tables = []  # each a list of rows, each a list of cell texts
        self.lists = []   # each a list of item texts
        self.images = []
        self.paragraphs = []
        self.title = ""
        self.h1 = ""
        self.text = None  # the text of the cell, item, heading or paragraph being read

    def handle_starttag(self, tag, attrs):
        if tag == "img":
            self.images.append(dict(attrs))
        if tag in VOID:
            if tag == "br" and self.text is not None:
                self.text.append("\n")
            return
        self.stack.append(tag)
        if tag == "table":
            self.tables.append([])
        elif tag == "tr":
            self.tables[-1].append([])
        elif tag == "ul":
            self.lists.append([])
        if tag in ("td", "th", "li", "h1", "h2", "title", "p"):
            self.text = []

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack or self.stack[-1] != tag:
            self.problems.append("</%s> closes <%s>" % (tag, self.stack[-1] if self.stack else "nothing"))
            return
        self.stack.pop()
        if self.text is None or tag not in ("td", "th", "li", "h1", "h2", "title", "p"):
            return
        t = "".join(self.text)
        self.text = None
        if tag in ("td", "th"):
            self.tables[-1][-1].append(t)
        elif tag == "li":
            self.lists[-1].append(t)
        elif tag == "h2":
            self.headings.append(t)
        elif tag == "h1":
            self.h1 = t
        elif tag == "title":
            self.title = t
        elif tag == "p":
            self.paragraphs.append(t)

    def handle_data(self, data):
        if self.text is not None:
            self.text.append(data)


def png_size(data):
    """Width and height of a whole 8-bit RGBA PNG, after inflating its pixels."""
    (_, _, depth, colour, _), _ = png_read.decode(data)
    if (depth, colour) != (8, 6):
        raise ValueError("not 8-bit RGBA")
    return png_read.size(data)


def main(tool, folder):
    subprocess.run([tool, folder], check=True)
    with open(os.path.join(folder, "sunrise.html"), encoding="utf-8") as f:
        text = f.read()
    page = Page()
    page.feed(text)
    page.close()
    failures = list(page.problems)
    if page.stack:
        failures.append("left open: " + " ".join(page.stack))

    def expect(what, got, want):
        if got != want:
            failures.append("%s: got %r, want %r" % (what, got, want))

    expect("title", page.title, "Sunrise <Tote> worksheet")
    expect("heading", page.h1, "Sunrise <Tote>")
    expect("section headings", page.headings, [
        "Sewing sequence and needles", "Needle setup (15 needles)", "Pauses", "Notes", "About the file",
        "Objects in sewing order", "Sew-out check (pending until sewn)"])
    expect("tables", len(page.tables), 4)
    facts, sequence, needles, objects = (page.tables + [[]] * 4)[:4]
    expect("facts", facts, [
        ["Machine file", "sunrise.dst"],
        ["Machine", "Poolin EOX (15 needles)"],
        ["Hoop", "Test hoop 100 \u00d7 100"],
        ["Design size", "30.0 mm \u00d7 20.5 mm"],
        ["Stitches", "12"],
        ["Colour blocks", "4 (2 thread changes, 1 pause)"],
        ["Trims", "3"],
        ["Estimated time", "about 2 min at 1000 spm"],
        ["Fabric", "Canvas, 10 oz"],
        ["Stabilizer", "\u2014"],
    ])
    expect("sequence", sequence, [
        ["#", "Needle", "Thread", "Brand / code", "Stitches", "Instruction"],
        ["1", "1", " Poppy", "Madeira 1747", "5", ""],
        ["2", "1", " Poppy", "Madeira 1747", "2", "PAUSE Place the felt <2 mm>. Set the Appliqu\u00e9 flag on this step."],
        ["3", "2", " Sky", "1801", "3", ""],
        ["4", "3", " Gold", "Isacord", "2", ""],
    ])
    expect("needle setup", needles, [
        ["1", " Poppy 1747 loaded"],
        ["2", " Sky 1801 loaded"],
        ["3", " Gold  change from 2250"],
        ["4", "1000 (not used)"],
    ] + [[str(k), "\u2014"] for k in range(5, 16)])
    expect("objects", objects, [
        ["#", "Object", "Stitch type", "Thread", "Stitches", "Notes"],
        ["1", 'Sun "rays"', "Satin", " Poppy", "6",
         "order locked, stop after, faux merrow, rope 30\u00b0, padding \u00d73, overhang 0.25 mm"],
        ["3", "Sea", "Tatami fill", " Sky", "3", "3D foam"],
        ["4", "Stars", "Running stitch", " Gold", "2", "stitches edited by hand"],
        ["5", "Felt patch", "Applique", " Poppy", "0", ""],
    ])
    expect("lists", len(page.lists), 2)
    pauses, checks = (page.lists + [[]] * 2)[:2]
    expect("pauses", pauses, ["Pause 1: Place the felt <2 mm>"])
    expect("checklist", checks, [
        "Hooping straight and centred; design inside the hoop field",
        "Underlay holds the fabric flat; no puckering",
        "Outlines and borders line up with fills (no gaps)",
        "Satin edges full and even; small text legible",
        "Trims clean; no loose jump threads",
        "Pauses happen where listed; applique placement and cut line match",
    ])
    expect("notes", page.paragraphs[0] if page.paragraphs else None,
           "Use a 75/11 needle <sharp>\nPress after\nShip on Monday's van")
    if not any(p.startswith("DST stores stitches and colour changes only") for p in page.paragraphs):
        failures.append("the paragraph about the file is missing")
    expect("pictures", len(page.images), 1)
    if page.images:
        src = page.images[0].get("src", "")
        prefix = "data:image/png;base64,"
        if not src.startswith(prefix):
            failures.append("the picture is not an embedded PNG")
        else:
            try:
                picture = base64.b64decode(src[len(prefix):], validate=True)
                expect("picture size", png_size(picture), (216, 159))
                with open(os.path.join(folder, "sunrise.png"), "rb") as f:
                    expect("embedded picture", picture == f.read(), True)
            except ValueError as e:
                failures.append("the embedded picture: %s" % e)
        expect("picture text", page.images[0].get("alt"), "Stitch preview")
    for word in ("--ink:#1d2431", "--pause:#fff4d6", "#b0471b", "@media print"):
        if word not in text:
            failures.append("the style sheet lacks " + word)

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
