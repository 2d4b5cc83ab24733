#!/usr/bin/env python3
"""Draws the sample logo the README digitizes: a navy ring around a red star with a gold
dot, on white. Writes the SVG beside the PNG and renders it with rsvg-convert.

usage: draw-logo.py [SIZE_PX] [OUT.png]   (defaults: 400 samples/logo.png)"""
import math
import os
import subprocess
import sys

size = int(sys.argv[1]) if len(sys.argv) > 1 else 400
out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "samples", "logo.png")


def star(cx, cy, outer, inner, points=5):
    corners = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / points
        corners.append(f"{cx + r * math.cos(a):.2f},{cy + r * math.sin(a):.2f}")
    return " ".join(corners)


svg = f"""<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400" viewBox="0 0 400 400">
  <rect width="400" height="400" fill="#ffffff"/>
  <circle cx="200" cy="200" r="170" fill="none" stroke="#1f3a93" stroke-width="28"/>
  <polygon points="{star(200, 210, 145, 58)}" fill="#d7263d"/>
  <circle cx="200" cy="210" r="36" fill="#f2b705"/>
</svg>
"""
svg_path = os.path.splitext(out)[0] + ".svg"
with open(svg_path, "w", encoding="utf-8") as f:
    f.write(svg)
subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", out, svg_path], check=True)
