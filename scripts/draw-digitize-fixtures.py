#!/usr/bin/env python3
"""Draws the digitizer's artwork fixtures into tests/data/autodigitize: outlined clip-art
that is not a patch, badges that are, a flag, a button with white letters, white petals, a
flat lemon and a rose, and five solid discs. Each is an SVG written beside its PNG and
rendered with rsvg-convert, so a fixture can be looked at and redrawn.

usage: draw-digitize-fixtures.py [OUT_DIR]"""
import math
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tests", "data", "autodigitize")
os.makedirs(out, exist_ok=True)


def star(cx, cy, outer, inner, points=5, turn=-90.0):
    pts = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(turn) + i * math.pi / points
        pts.append(f"{cx + r * math.cos(a):.2f},{cy + r * math.sin(a):.2f}")
    return " ".join(pts)


def svg(w, h, body, paper="#ffffff"):
    ground = f'<rect width="{w}" height="{h}" fill="{paper}"/>' if paper else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f"{ground}{body}</svg>\n")


HEART = "M200,340 C120,280 40,220 40,140 C40,80 90,50 130,50 C165,50 190,75 200,100 C210,75 235,50 270,50 C310,50 360,80 360,140 C360,220 280,280 200,340 Z"
SHIELD = "M70,50 L330,50 L330,180 C330,270 270,320 200,350 C130,320 70,270 70,180 Z"

fixtures = {
    # Outlined figures: the outline follows the figure; none of them is a patch.
    "heart": svg(400, 400, f'<path d="{HEART}" fill="#d62839" stroke="#111111" stroke-width="8" stroke-linejoin="round"/>'),
    "shield": svg(400, 400,
                  f'<path d="{SHIELD}" fill="#1d4e89" stroke="#111111" stroke-width="8"/>'
                  f'<polygon points="{star(200, 180, 70, 28)}" fill="#f4d35e"/>'),
    "skull": svg(400, 400,
                 # Crossed bones behind a skull, ivory with black outlines, on transparency.
                 '<g stroke="#111111" stroke-width="7" fill="#efe6cf" stroke-linejoin="round">'
                 '<path d="M60,300 L300,120 M100,120 L340,300" stroke-width="40" stroke="#111111" stroke-linecap="round"/>'
                 '<path d="M60,300 L300,120 M100,120 L340,300" stroke-width="26" stroke="#efe6cf" stroke-linecap="round"/>'
                 '<path d="M200,60 C270,60 310,110 310,170 C310,215 285,240 265,250 L265,290 L135,290 L135,250 '
                 'C115,240 90,215 90,170 C90,110 130,60 200,60 Z"/>'
                 '</g>'
                 '<circle cx="160" cy="175" r="26" fill="#111111"/><circle cx="240" cy="175" r="26" fill="#111111"/>'
                 '<path d="M200,210 L186,240 L214,240 Z" fill="#111111"/>',
                 paper=None),
    "flame-bird": svg(400, 400,
                      # A bird whose feathers end in flame points, outlined in dark red.
                      '<path d="M80,220 C90,150 150,110 210,120 L250,70 L260,125 L300,60 L300,135 L350,100 '
                      'L325,170 C345,185 350,200 340,210 L300,205 C290,250 250,290 190,300 L210,350 L170,305 '
                      'L150,345 L140,300 C100,290 75,260 80,220 Z" fill="#f28c28" stroke="#7a1f12" '
                      'stroke-width="7" stroke-linejoin="miter"/>'
                      '<circle cx="290" cy="170" r="9" fill="#7a1f12"/>',
                      paper=None),
    "grey-rings": svg(400, 400,
                      '<circle cx="200" cy="200" r="180" fill="#3a3a3a"/><circle cx="200" cy="200" r="140" fill="#7a7a7a"/>'
                      '<circle cx="200" cy="200" r="100" fill="#b0b0b0"/><circle cx="200" cy="200" r="60" fill="#dcdcdc"/>'
                      '<circle cx="200" cy="200" r="20" fill="#3a3a3a"/>'),
    # Real patches: an even satin band closing round a body that carries the design.
    "round-badge": svg(400, 400,
                       '<circle cx="200" cy="200" r="190" fill="#17306b"/><circle cx="200" cy="200" r="166" fill="#f3ead2"/>'
                       f'<polygon points="{star(200, 190, 95, 38)}" fill="#c1272d"/>'
                       '<rect x="110" y="275" width="180" height="26" fill="#17306b"/>',
                       paper=None),
    # A red flag field filling the canvas behind a yellow star.
    "flag": svg(420, 280, f'<rect width="420" height="280" fill="#da251d"/>'
                          f'<polygon points="{star(130, 110, 70, 27)}" fill="#ffde00"/>', paper=None),
    # White letters with dark shadows on an orange button, on white paper.
    "button": svg(400, 400,
                  '<circle cx="200" cy="200" r="180" fill="#f28c28"/>'
                  '<g fill="#5a2a0a" transform="translate(8,8)">'
                  '<rect x="95" y="130" width="36" height="140"/><rect x="95" y="130" width="90" height="34"/>'
                  '<rect x="95" y="185" width="70" height="30"/>'
                  '<rect x="215" y="130" width="36" height="140"/><rect x="215" y="236" width="90" height="34"/></g>'
                  '<g fill="#ffffff">'
                  '<rect x="95" y="130" width="36" height="140"/><rect x="95" y="130" width="90" height="34"/>'
                  '<rect x="95" y="185" width="70" height="30"/>'
                  '<rect x="215" y="130" width="36" height="140"/><rect x="215" y="236" width="90" height="34"/></g>'),
    # A flower: white petals round a yellow middle on a green leaf ground, on white paper.
    "petals": svg(400, 400,
                  '<circle cx="200" cy="200" r="185" fill="#2e7d32"/>'
                  + "".join(f'<ellipse cx="200" cy="115" rx="38" ry="80" fill="#ffffff" '
                            f'transform="rotate({a} 200 200)"/>' for a in range(0, 360, 45))
                  + '<circle cx="200" cy="200" r="45" fill="#f9c80e"/>'),
    # Flat clip-art for the photo preset: a lemon and a rose on white.
    "lemon": svg(400, 300,
                 '<ellipse cx="200" cy="150" rx="140" ry="95" fill="#f7d708"/>'
                 '<ellipse cx="200" cy="150" rx="140" ry="95" fill="none" stroke="#c9a800" stroke-width="6"/>'
                 '<ellipse cx="330" cy="150" rx="22" ry="14" fill="#f7d708" stroke="#c9a800" stroke-width="6"/>'
                 '<path d="M150,70 C170,40 220,40 240,70 C210,80 180,80 150,70 Z" fill="#4caf50"/>'),
    "rose": svg(400, 400,
                '<path d="M200,230 C205,280 200,330 195,380" stroke="#2e7d32" stroke-width="14" fill="none"/>'
                '<path d="M198,300 C240,270 280,280 300,300 C270,320 230,320 198,300 Z" fill="#388e3c"/>'
                '<circle cx="200" cy="150" r="90" fill="#c2185b"/>'
                '<path d="M200,90 C250,100 260,160 220,190 C190,210 150,180 160,140 C170,110 200,115 205,140" '
                'fill="none" stroke="#7b0e3a" stroke-width="10"/>'),
    # Five solid black discs, each far wider than a satin column, for the line-art preset.
    "discs": svg(500, 200, "".join(f'<circle cx="{50 + 100 * i}" cy="100" r="40" fill="#000000"/>' for i in range(5))),
}

for name, text in fixtures.items():
    svg_path = os.path.join(out, name + ".svg")
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(text)
    subprocess.run(["rsvg-convert", "-o", os.path.join(out, name + ".png"), svg_path], check=True)
