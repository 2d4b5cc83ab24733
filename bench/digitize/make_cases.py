#!/usr/bin/env python3
"""Writes the digitizing benchmark's case set: artwork drawn here, pixel by pixel, as PNG
files (written with zlib alone), each with its case file.

usage: make_cases.py OUT_DIR"""
import json
import math
import os
import struct
import sys
import zlib


def png(path, w, h, pixel):
    """pixel(x, y) -> (r, g, b, a)."""
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        f.write(chunk(b"IEND", b""))


WHITE, NAVY, RED, GOLD, GREEN = (250, 250, 248, 255), (24, 36, 110, 255), (200, 30, 40, 255), (235, 180, 40, 255), (30, 130, 60, 255)


def logo(x, y):
    if (x - 110) ** 2 + (y - 100) ** 2 < 70 ** 2:
        return GOLD if (x - 110) ** 2 + (y - 100) ** 2 < 30 ** 2 else NAVY
    if 200 <= x < 360 and 70 <= y < 130:
        return RED
    return WHITE


def badge(x, y):
    d = math.hypot(x - 150, y - 150)
    if d < 140:
        if d >= 124:
            return NAVY  # the border band
        if 60 <= x < 240 and 130 <= y < 170:
            return RED
        return WHITE
    return (0, 0, 0, 0)


def lines(x, y):
    # Thin strokes: a zig-zag and a ring, 4 pixels wide, on paper. On transparency their
    # one colour would be taken for the background and dropped, leaving nothing to measure.
    on = abs(((x // 40) % 2 and (40 - x % 40) or x % 40) - (y - 40)) < 3 and 40 <= y < 80
    on = on or abs(math.hypot(x - 200, y - 160) - 50) < 2
    return GREEN if on else WHITE


def photo(x, y):
    return (int(255 * x / 299), int(255 * y / 199), int(128 + 100 * math.sin(x / 20)), 255)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    cases = [
        ("logo", 400, 200, logo, {"width_mm": 80.0, "tips": [[360.0, 70.0], [200.0, 130.0]]}),
        ("badge", 300, 300, badge, {"width_mm": 76.0}),
        ("lines", 300, 220, lines, {"width_mm": 60.0}),
        ("photo", 300, 200, photo, {"width_mm": 70.0, "kind": "photo"}),
    ]
    for name, w, h, draw, fields in cases:
        png(os.path.join(out, name + ".png"), w, h, draw)
        with open(os.path.join(out, name + ".json"), "w") as f:
            json.dump({"artwork": name + ".png", **fields}, f, indent=2)


if __name__ == "__main__":
    main()
